// Motions whose truth only the test knows, played by ballsim, recorded by mirelvane-record and
// measured by mirelvane-analyze: the whole way from the ball to the numbers.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>

#include "device/ballsim_process.h"
#include "record/recorder_support.h"
#include "support/temp_folder.h"

namespace {
const QString kAnalyze = QStringLiteral(MIRELVANE_BIN_DIR "/mirelvane-analyze");

// Records `lines` lines of the ball playing `motion` into <folder>/files/m.tsv and m.mvrec.
void RecordMotion(const TempFolder& out, const QString& motion, int lines) {
    BallsimProcess sim({QStringLiteral("--motion"), motion, QStringLiteral("--speed"),
                        QStringLiteral("4")});
    ASSERT_FALSE(sim.Path().isEmpty());
    Recorder recorder;
    recorder.Start({QStringLiteral("--port"), sim.Path(), QStringLiteral("--out"),
                    out.Path(QStringLiteral("files")), QStringLiteral("--name"), QStringLiteral("m"),
                    QStringLiteral("--format"), QStringLiteral("data"), QStringLiteral("--lines"),
                    QString::number(lines), QStringLiteral("--quiet")});
    ASSERT_EQ(recorder.Finish(), 0) << recorder.Errors().constData();
}

QJsonObject Analyze(const QStringList& arguments) {
    QProcess process;
    process.start(kAnalyze, arguments + QStringList{QStringLiteral("--json")});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

double Param(const QJsonObject& result, const char* name, double* se = nullptr) {
    const QJsonObject p = result[QStringLiteral("fit")][QStringLiteral("params")][QLatin1String(name)].toObject();
    if (se) *se = p[QStringLiteral("se")].toDouble();
    return p[QStringLiteral("value")].toDouble(NAN);
}

void ExpectNear(double value, double truth, double share, const char* what) {
    EXPECT_NEAR(value, truth, std::abs(truth) * share) << what;
}
}  // namespace

TEST(RecordedMotion, DampedSwingFromJournalAndDataFile) {
    TempFolder out;
    RecordMotion(out, QStringLiteral("swing:2.5,0.8,6"), 2000);
    for (const char* file : {"files/m.tsv", "files/m.mvrec"}) {
        SCOPED_TRACE(file);
        // The swing starts with the first line, which is the span's start.
        const QJsonObject r = Analyze({out.Path(QLatin1String(file)), QStringLiteral("--fit"),
                                       QStringLiteral("damped-sine"), QStringLiteral("--spectrum")});
        ExpectNear(Param(r, "period"), 1.25, 0.003, "period");
        ExpectNear(Param(r, "decay"), 6, 0.03, "decay");
        ExpectNear(Param(r, "amplitude"), 2.5, 0.03, "amplitude");
        for (const char* name : {"amplitude", "frequency", "period", "phase", "decay", "offset"}) {
            double se = 0;
            Param(r, name, &se);
            EXPECT_GT(se, 0) << name;
        }
        EXPECT_GE(r[QStringLiteral("fit")][QStringLiteral("r2")].toDouble(), 0.99);
        EXPECT_NEAR(r[QStringLiteral("spectrum")][QStringLiteral("peak")][QStringLiteral("frequency")].toDouble(),
                    0.8, r[QStringLiteral("spectrum")][QStringLiteral("resolution")].toDouble());
    }
}

TEST(RecordedMotion, SpinDownTimeConstantAndTurnedAngle) {
    TempFolder out;
    RecordMotion(out, QStringLiteral("spin:300,4"), 1500);
    const QString file = out.Path(QStringLiteral("files/m.tsv"));
    const QJsonObject r = Analyze({file, QStringLiteral("--channel"), QStringLiteral("wz"),
                                   QStringLiteral("--fit"), QStringLiteral("exponential"),
                                   QStringLiteral("--integral")});
    const double t0 = r[QStringLiteral("from")].toDouble(), t1 = r[QStringLiteral("to")].toDouble();
    ExpectNear(Param(r, "decay"), 4, 0.03, "decay");
    ExpectNear(Param(r, "amplitude"), 300, 0.03, "amplitude");
    // The angle turned: ∫ 300·e^(−t/4) dt over the span, which starts with the spin.
    const double turned = 300 * 4 * (1 - std::exp(-(t1 - t0) / 4));
    ExpectNear(r[QStringLiteral("integral")][QStringLiteral("value")].toDouble(), turned, 0.02, "integral");
    EXPECT_EQ(r[QStringLiteral("integral")][QStringLiteral("unit")].toString(), QStringLiteral("°"));
}
