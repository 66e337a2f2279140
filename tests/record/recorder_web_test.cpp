// mirelvane-record --web: the addresses it prints, the key that every request needs, and the
// samples a viewer's stream carries while the recorder records.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebSocket>
#include <memory>

#include "device/ballsim_process.h"
#include "record/recorder_support.h"
#include "support/temp_folder.h"

namespace {
// The address an event line gives: "class view for viewers: http://…".
QUrl PrintedUrl(const QByteArray& out, const char* who) {
    const QRegularExpression line(QStringLiteral("class view for %1[^:]*: (http://\\S+)").arg(QLatin1String(who)));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(out));
    return match.hasMatch() ? QUrl(match.captured(1)) : QUrl();
}

// The HTTP status of a GET of `url`; 0 when no answer came.
int StatusOf(const QUrl& url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) return 0;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
}  // namespace

TEST(RecorderWeb, TheKeyedAddressesServeThePageAndTheLiveSamples) {
    BallsimProcess sim{QStringList()};
    ASSERT_FALSE(sim.Path().isEmpty());
    TempFolder out;
    Recorder recorder;
    recorder.Start({QStringLiteral("--port"), sim.Path(), QStringLiteral("--out"), out.Path(QStringLiteral("files")),
                    QStringLiteral("--web"), QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(recorder.WaitFor("recording 1 ball")) << recorder.Errors().constData();
    const QUrl viewer = PrintedUrl(recorder.out, "viewers");
    const QUrl teacher = PrintedUrl(recorder.out, "the teacher");
    ASSERT_TRUE(viewer.isValid() && teacher.isValid()) << recorder.out.constData();
    EXPECT_EQ(viewer.host(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(viewer.port(), 0);
    EXPECT_NE(viewer, teacher);

    QUrl keyless = viewer;
    keyless.setQuery(QString());
    EXPECT_EQ(StatusOf(keyless), 403);
    QUrl wrong = viewer;
    wrong.setQuery(QStringLiteral("view=") + QString(32, u'0'));
    EXPECT_EQ(StatusOf(wrong), 403);
    EXPECT_EQ(StatusOf(viewer), 200);
    EXPECT_EQ(StatusOf(teacher), 200);

    QWebSocket socket;
    QStringList frames;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& f) { frames << f; });
    QUrl live = viewer;
    live.setScheme(QStringLiteral("ws"));
    live.setPath(QStringLiteral("/live"));
    socket.open(live);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return frames.filter(QStringLiteral("{\"samples\":")).size() >= 3 ||
               recorder.process.state() == QProcess::NotRunning;
    }, 20000)) << recorder.out.constData();
    // The status comes first, the samples after it.
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_TRUE(frames.first().startsWith(QStringLiteral("{\"status\":"))) << frames.first().toStdString();

    recorder.process.write("stop\n");
    EXPECT_EQ(recorder.Finish(), 0) << recorder.Errors().constData();
}

TEST(RecorderWeb, ABadAddressIsOneLineAndStatusTwo) {
    Recorder recorder;
    recorder.Start({QStringLiteral("--web"), QStringLiteral("80000")});
    EXPECT_EQ(recorder.Finish(), 2);
    const QByteArray errors = recorder.Errors();
    EXPECT_EQ(errors.count('\n'), 1) << errors.constData();
    EXPECT_TRUE(errors.contains("--web")) << errors.constData();
}
