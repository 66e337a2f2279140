// A record from ballsim, reviewed and exported through the window, and the file compared with
// the lines the ball sent; once more under Russian regional settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QProcess>
#include <QTabWidget>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/log_file.h"
#include "device/ballsim_process.h"
#include "e2e/ball_session.h"
#include "ui/chart.h"
#include "ui/export_support.h"
#include "ui/review_record.h"
#include "ui/window_fixture.h"

namespace {
// Every field of an exported row against the sample it stands for; the fields' format is the
// export's (csv_export_test).
void ExpectRow(const QString& row, const SentSample& sample, double t0) {
    const QStringList fields = row.split(u'\t');
    ASSERT_EQ(fields.size(), 1 + kChannelCount) << row.toStdString();
    EXPECT_NEAR(FieldNumber(fields[0]), sample.time - t0, 0.0005 + 1e-9);
    for (int k = 0; k < kChannelCount; ++k)
        EXPECT_NEAR(FieldNumber(fields[k + 1]), sample.value[k], 0.005 + 1e-9) << k;
}
}  // namespace

TEST(ExportSession, WritesTheSamplesTheBallSentFromTheOriginToTheCursorAndThenTheMarkedOnes) {
    BallsimProcess ball({QStringLiteral("--speed"), QStringLiteral("4"),
                         QStringLiteral("--stream-lines"), QStringLiteral("400")});
    ASSERT_TRUE(ball.IsRunning());
    WindowFixture f(WindowFixture::PortSettings(ball.Path()));
    auto trace = std::make_unique<MeasureTrace>(f.Folder().Path(QStringLiteral("trace.log")));
    TfmMain& w = f.Window();
    RecordFromBall(f, 400);
    trace.reset();
    const std::vector<SentSample> sent = SentSamples(f.Folder().Read(QStringLiteral("trace.log")));
    ASSERT_EQ(sent.size(), 400u);

    // The origin near 1.5 s into the record, then the cursor near 3 s. The ball's clock runs
    // from the moment ballsim starts, so the record begins wherever Start found it.
    const double start = sent.front().time;
    TChart* chart = Child<TChart>(w, "chAccGyro");
    chart->BottomAxis()->setRange(start, start + 5);
    chart->replot();
    Choose(w, "acFileSetZeroMarker");
    ClickAtTime(chart, start + 1.5);
    Choose(w, "acFileSetZeroMarker");
    ClickAtTime(chart, start + 3.0);
    const int zero = ZeroMarkerIndex(w), cursor = CursorIndex(w);
    ASSERT_GT(zero, 0);
    ASSERT_GT(cursor, zero);
    EXPECT_NEAR(sent[static_cast<size_t>(cursor)].time, start + 3.0, 0.05);

    QStringList lines = ExportThroughWindow(f, QStringLiteral("range.csv"));
    ASSERT_EQ(lines.size(), cursor - zero + 2);
    EXPECT_EQ(lines[0], QString::fromUtf8("t\tax\tay\taz\twx\twy\twz\tфx\tфy\tфz"));
    const double t0 = sent[static_cast<size_t>(zero)].time;
    for (int i = zero; i <= cursor; ++i)
        ExpectRow(lines[i - zero + 1], sent[static_cast<size_t>(i)], t0);

    // Two samples marked with the mark action: only they are written, against the origin.
    Choose(w, "acFileMarkPoint");
    ClickAtTime(chart, start + 2.0);
    const int second = CursorIndex(w);
    Choose(w, "acFileMarkPoint");
    lines = ExportThroughWindow(f, QStringLiteral("marked.csv"));
    ASSERT_EQ(lines.size(), 3);
    ExpectRow(lines[1], sent[static_cast<size_t>(second)], t0);
    ExpectRow(lines[2], sent[static_cast<size_t>(cursor)], t0);

    // The first sample cannot be marked: the action needs a cursor above 0.
    ClickAtTime(chart, start);
    ASSERT_EQ(CursorIndex(w), 0);
    w.UpdateActions();
    EXPECT_FALSE(Action(w, "acFileMarkPoint")->isEnabled());
}

// Regional settings come from the environment at start, so this runs the test program again
// with LANG=ru_RU.UTF-8 and checks the file that the run exports there.
TEST(ExportUnderRussianLocale, WritesDecimalCommas) {
    const bool child = qEnvironmentVariableIsSet("MIRELVANE_RUSSIAN_RUN");
    if (!child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANGUAGE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
        env.insert(QStringLiteral("MIRELVANE_RUSSIAN_RUN"), QStringLiteral("1"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ExportUnderRussianLocale.*")});
        ASSERT_TRUE(run.waitForFinished(240000));
        const QByteArray output = run.readAll();
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
        return;
    }

    ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    BallsimProcess ball({QStringLiteral("--speed"), QStringLiteral("4"),
                         QStringLiteral("--stream-lines"), QStringLiteral("200")});
    ASSERT_TRUE(ball.IsRunning());
    WindowFixture f(WindowFixture::PortSettings(ball.Path()));
    auto trace = std::make_unique<MeasureTrace>(f.Folder().Path(QStringLiteral("trace.log")));
    RecordFromBall(f, 200);
    trace.reset();
    const std::vector<SentSample> sent = SentSamples(f.Folder().Read(QStringLiteral("trace.log")));
    ASSERT_EQ(sent.size(), 200u);

    const QStringList lines = ExportThroughWindow(f, QStringLiteral("ru.csv"));
    ASSERT_EQ(lines.size(), 201);
    EXPECT_FALSE(lines.mid(1).join(u'\t').contains(u'.'));
    for (size_t i = 0; i < sent.size(); ++i) ExpectRow(lines[int(i) + 1], sent[i], 0);
}
