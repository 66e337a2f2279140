// The class view's doors, without a ball: what a missing or wrong key, another path or method
// gets, the page with its headers, the bounds on requests, frames and viewers, fresh keys for
// each start, and where it listens.
#include "web/web_view.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>

#include "device/device_test_support.h"
#include "session/measurement.h"
#include "support/temp_folder.h"
#include "web/web_test_support.h"

namespace {
struct ClassView : ::testing::Test {
    TempFolder records;
    std::unique_ptr<tSettings> settings = MakeSettings({{"RecordFolder", records.Root()}});
    tMeasurement first{settings.get(), records.Path("mirelvane")};
    tMeasurement second{settings.get(), records.Path("mirelvane")};
    tWebView view{{&first, &second}};
    quint16 port = 0;
    QByteArray viewer, teacher;

    void SetUp() override {
        ASSERT_EQ(view.Start({QHostAddress::LocalHost, 0}), QString());
        port = view.Port();
        viewer = KeyOf(view.ViewerUrl());
        teacher = KeyOf(view.TeacherUrl());
        ASSERT_EQ(viewer.size(), 32);
    }
    // A refusal: the status alone, with nothing in its body.
    void ExpectRefused(const HttpReply& reply, const QByteArray& status, const char* what) {
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 " + status) << what;
        EXPECT_TRUE(reply.Body().isEmpty()) << what;
    }
};

TEST_F(ClassView, EveryDoorWithoutTheRightKeyPathOrMethodAnswers403) {
    const QByteArray wrong(32, 'a');
    const struct {
        QByteArray request;
        const char* what;
    } refused[] = {
        {Get("/"), "page without a key"},
        {Get("/?view=" + wrong), "page with a wrong key"},
        {Get("/?view=" + viewer.left(31)), "page with a key cut short"},
        {Get("/?view=" + viewer + "&ball=3"), "page of a ball that is not there"},
        {Get("/?view=" + viewer + "&ball=x"), "page of a ball that is no number"},
        {Get("/?view=" + viewer, "POST"), "page by POST"},
        {Get("/?view=" + viewer, "HEAD"), "page by HEAD"},
        {Get("/index.html?view=" + viewer), "another path"},
        {Get("/../etc/passwd?view=" + viewer), "a path that climbs"},
        {Get("/live?view=" + viewer), "the stream without an upgrade"},
        {UpgradeRequest("/live"), "stream without a key"},
        {UpgradeRequest("/live?view=" + wrong), "stream with a wrong key"},
        {UpgradeRequest("/live?view=" + viewer + "&ball=0"), "stream of ball 0"},
        {UpgradeRequest("/?view=" + viewer), "upgrade on the page's path"},
        {UpgradeRequest("/live/x?view=" + teacher), "upgrade on another path"},
    };
    for (const auto& r : refused) ExpectRefused(Exchange(port, r.request), "403 Forbidden", r.what);
    // The second ball is there to be picked.
    EXPECT_EQ(Exchange(port, Get("/?view=" + viewer + "&ball=2")).StatusLine(), "HTTP/1.1 200 OK");
}

TEST_F(ClassView, ServesThePageToEitherKeyAsHtmlThatIsNeverCachedAndTalksOnlyToItsHost) {
    for (const QByteArray& key : {viewer, teacher}) {
        const HttpReply reply = Exchange(port, Get("/?view=" + key));
        EXPECT_EQ(reply.StatusLine(), "HTTP/1.1 200 OK");
        EXPECT_EQ(reply.Header("content-type"), "text/html; charset=utf-8");
        EXPECT_EQ(reply.Header("cache-control"), "no-store");
        const QByteArray policy = reply.Header("content-security-policy");
        EXPECT_TRUE(policy.contains("default-src 'none'")) << policy.constData();
        EXPECT_TRUE(policy.contains("connect-src 'self' ws://127.0.0.1;")) << policy.constData();
        EXPECT_FALSE(policy.contains("http:")) << policy.constData();
        EXPECT_TRUE(reply.Body().startsWith("<!DOCTYPE html>"));
    }
    // A forged Host cannot write into the policy.
    const HttpReply forged = Exchange(
        port, "GET /?view=" + viewer + " HTTP/1.1\r\nHost: evil.example; script-src *\r\n\r\n");
    EXPECT_FALSE(forged.Header("content-security-policy").contains("evil"))
        << forged.bytes.constData();
}

TEST_F(ClassView, ARequestOverTheBoundClosesItsConnectionFirstOrLater) {
    const QByteArray padding = "X-Pad: " + QByteArray(tWebView::kMaxRequestBytes, 'p') + "\r\n";
    const HttpReply first =
        Exchange(port, "GET /?view=" + viewer + " HTTP/1.1\r\n" + padding + "\r\n");
    EXPECT_TRUE(first.closed);
    EXPECT_TRUE(first.bytes.isEmpty());
    // Kept alive after a good request, the next one is still bounded.
    QTcpSocket socket;
    EXPECT_EQ(Exchange(port, Get("/?view=" + viewer), &socket).StatusLine(), "HTTP/1.1 200 OK");
    const HttpReply later =
        Exchange(port, "GET /?view=" + viewer + " HTTP/1.1\r\n" + padding + "\r\n", &socket);
    EXPECT_TRUE(later.closed);
    EXPECT_TRUE(later.bytes.isEmpty());
    // An upgrade as long is never answered.
    const HttpReply upgrade = Exchange(
        port,
        UpgradeRequest("/live?view=" + viewer).replace("\r\n\r\n", "\r\n" + padding + "\r\n"));
    EXPECT_TRUE(upgrade.closed);
    EXPECT_TRUE(upgrade.bytes.isEmpty());
    // Just under the bound is a request like any other.
    const QByteArray under = "GET /?view=" + viewer + " HTTP/1.1\r\n";
    const QByteArray fill =
        "X-Pad: " + QByteArray(tWebView::kMaxRequestBytes - under.size() - 11, 'p') + "\r\n\r\n";
    EXPECT_EQ(Exchange(port, under + fill).StatusLine(), "HTTP/1.1 200 OK");
}

TEST_F(ClassView, AViewerThatSendsABigOrBinaryFrameIsClosedAndCommandsNothing) {
    Viewer big(port, viewer), binary(port, teacher), small(port, viewer);
    ASSERT_TRUE(big.WaitOpen() && binary.WaitOpen() && small.WaitOpen());
    EXPECT_EQ(view.Viewers(), 3);
    big.socket.sendTextMessage(QString(tWebView::kMaxFrameBytes + 1, u'x'));
    binary.socket.sendBinaryMessage(QByteArray("{\"command\":\"start\"}"));
    EXPECT_TRUE(big.WaitClosed());
    EXPECT_TRUE(binary.WaitClosed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.Viewers() == 1; }, 5000));
    // A frame just within the bound is taken (and ignored: a viewer commands nothing).
    bool pong = false;
    QObject::connect(&small.socket, &QWebSocket::pong, [&] { pong = true; });
    small.socket.sendTextMessage(QString(tWebView::kMaxFrameBytes, u'x'));
    small.socket.ping();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pong; }, 5000));
    EXPECT_EQ(small.socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(small.Kinds(), QStringList{"status"});
}

TEST_F(ClassView, TheViewerPastTheLimitGets503AndTheCountFollowsViewersInAndOut) {
    QSignalSpy changes(&view, &tWebView::ViewersChanged);
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int i = 0; i < tWebView::kMaxViewers; ++i)
        viewers.push_back(std::make_unique<Viewer>(port, viewer));
    for (auto& v : viewers) ASSERT_TRUE(v->WaitOpen());
    EXPECT_EQ(view.Viewers(), tWebView::kMaxViewers);
    ExpectRefused(Exchange(port, UpgradeRequest("/live?view=" + viewer)), "503 Service Unavailable",
                  "101st viewer");
    // The page itself is not a viewer.
    EXPECT_EQ(Exchange(port, Get("/?view=" + viewer)).StatusLine(), "HTTP/1.1 200 OK");
    viewers.back()->socket.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.Viewers() == tWebView::kMaxViewers - 1; }, 5000));
    Viewer next(port, viewer);
    EXPECT_TRUE(next.WaitOpen());
    EXPECT_EQ(changes.constLast().at(0).toInt(), tWebView::kMaxViewers);
    view.Stop();
    EXPECT_EQ(view.Viewers(), 0);
    EXPECT_EQ(changes.constLast().at(0).toInt(), 0);
    EXPECT_TRUE(next.WaitClosed());
}

TEST_F(ClassView, EachStartHasNewKeysAndTheOldOnesOpenNothing) {
    const QUrl before = view.ViewerUrl();
    EXPECT_EQ(before.scheme(), "http");
    EXPECT_EQ(before.host(), "127.0.0.1");
    EXPECT_EQ(before.port(), port);
    EXPECT_NE(viewer, teacher);
    ASSERT_EQ(view.Start({QHostAddress::LocalHost, 0}), QString());
    EXPECT_NE(KeyOf(view.ViewerUrl()), viewer);
    EXPECT_NE(KeyOf(view.TeacherUrl()), teacher);
    EXPECT_EQ(Exchange(view.Port(), Get("/?view=" + viewer)).StatusLine(),
              "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(Exchange(view.Port(), Get("/?view=" + KeyOf(view.ViewerUrl()))).StatusLine(),
              "HTTP/1.1 200 OK");
    view.Stop();
    EXPECT_FALSE(view.IsRunning());
    EXPECT_TRUE(view.ViewerUrl().isEmpty());
}

TEST_F(ClassView, APortThatIsTakenOrAnAddressOfAnotherMachineIsToldInTheInterfaceLanguage) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    tWebView other({&first});
    const QString reason = other.Start({QHostAddress::LocalHost, taken.serverPort()});
    EXPECT_TRUE(reason.contains(QString::number(taken.serverPort()))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("порт"))) << reason.toStdString();
    EXPECT_FALSE(other.IsRunning());
    const QString foreign = other.Start({QHostAddress(QStringLiteral("192.0.2.7")), 0});
    EXPECT_TRUE(foreign.contains(QStringLiteral("192.0.2.7"))) << foreign.toStdString();
}

TEST(WebEndpoint, TakesAPortWithOrWithoutAnAddressAndNothingElse) {
    tWebEndpoint e;
    ASSERT_TRUE(ParseWebEndpoint("8081", e, nullptr));
    EXPECT_EQ(e.port, 8081);
    EXPECT_EQ(e.address, QHostAddress(QHostAddress::Any));
    ASSERT_TRUE(ParseWebEndpoint("127.0.0.1:0", e, nullptr));
    EXPECT_EQ(e.address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(e.port, 0);
    ASSERT_TRUE(ParseWebEndpoint("[::1]:9000", e, nullptr));
    EXPECT_EQ(e.address, QHostAddress(QHostAddress::LocalHostIPv6));
    for (const char* bad :
         {"", "http", "65536", "-1", "+80", "host.example:80", "1.2.3:80", "127.0.0.1:", ":80x"}) {
        QString error;
        tWebEndpoint kept;
        kept.port = 1234;
        EXPECT_FALSE(ParseWebEndpoint(QString::fromLatin1(bad), kept, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
        EXPECT_EQ(kept.port, 1234) << bad;
    }
    // The room is told this machine's own address, never "every interface".
    EXPECT_FALSE(RoomAddress({}).isNull());
    EXPECT_NE(RoomAddress({}), QHostAddress(QHostAddress::Any));
    EXPECT_EQ(RoomAddress({QHostAddress(QStringLiteral("10.1.2.3")), 80}),
              QHostAddress(QStringLiteral("10.1.2.3")));
}
}  // namespace
