// The link under conditions that broke it: a backlog that expires while messages are handed
// out, a message the library refuses, and closing while the broker never answers.
#include "net/mqtt_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "device/device_test_support.h"
#include "net/mqtt_test_support.h"

namespace {
tMqttLink::tOptions Options(const Broker& broker, const QString& base,
                            QList<QPair<QString, QString>> extra = {}) {
    tMqttLink::tOptions options;
    options.config = ReadMqttConfig(
        *MakeSettings(QList<QPair<QString, QString>>{{"MqttBroker", broker.Address()},
                                                     {"MqttUser", "ball"},
                                                     {"MqttPasswordFile", broker.PasswordFile()}} +
                      extra),
        "ttyX");
    options.willTopic = base + "/status";
    return options;
}

// Connected, and the subscriber hears what the link sends.
bool Ready(tMqttLink& link, Subscriber& sub, const QString& base) {
    link.PostStatus(base + "/status", "{}");
    return QTest::qWaitFor([&] { return !sub.On("status").isEmpty(); }, 20000);
}
}  // namespace

// The broker stops answering (its acknowledgements stay away, the connection stays up) until the
// oldest samples expire, then answers again while samples keep coming: expiring entries leave
// the queue while others are being handed to the library.
TEST(MqttLink, ABacklogExpiresWhileMessagesAreHandedOutAndEverySampleIsDeliveredOrCountedInOrder) {
    const QString base = QStringLiteral("lab/backlog");
    Broker broker;
    ASSERT_TRUE(broker.Start());
    Subscriber sub;
    ASSERT_TRUE(sub.Start(broker, base));
    tMqttLink link(Options(broker, base, {{"MqttQueueSeconds", "1"}}), nullptr, nullptr);
    ASSERT_TRUE(Ready(link, sub, base));
    long long posted = 0;
    const auto post = [&] {
        for (int i = 0; i < 20; ++i)
            link.PostSamples(base + "/samples", QByteArray::number(posted++), 1);
    };
    for (int round = 0; round < 3; ++round) {
        broker.Pause();
        const long long dropped = link.View().dropped;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                post();
                return link.View().dropped > dropped + 100;
            },
            30000));
        EXPECT_EQ(link.View().state, tMqttLink::tState::Connected);
        broker.Resume();
        const long long delivered = link.View().delivered;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                post();
                return link.View().delivered > delivered + 200;
            },
            30000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.View().queued == 0; }, 30000));
    const tMqttLink::tView view = link.View();
    EXPECT_EQ(view.delivered + view.dropped, posted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub.On("samples").size() >= view.delivered; }, 30000));
    const QList<QByteArray> received = sub.On("samples");
    EXPECT_EQ(received.size(), view.delivered);
    long long last = -1, outOfOrder = 0;
    for (const QByteArray& n : received) {
        outOfOrder += n.toLongLong() <= last;
        last = n.toLongLong();
    }
    EXPECT_EQ(outOfOrder, 0);
}

TEST(MqttLink, AMessageTheLibraryRefusesIsDroppedAndToldAndHoldsNothingUpBehindIt) {
    const QString base = QStringLiteral("lab/refused");
    Broker broker;
    ASSERT_TRUE(broker.Start());
    Subscriber sub;
    ASSERT_TRUE(sub.Start(broker, base));
    std::vector<QString> told;
    std::mutex toldMutex;
    tMqttLink link(Options(broker, base), nullptr, [&](const tMqttProblem& p) {
        std::lock_guard lock(toldMutex);
        told.push_back(p.english);
    });
    ASSERT_TRUE(Ready(link, sub, base));
    link.PostEvent(base + "/+/events", "wildcard");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.View().refused == 1; }, 20000));
    EXPECT_TRUE(link.View().refusing);
    EXPECT_EQ(link.View().droppedEvents, 1);
    EXPECT_EQ(link.View().problem.key, "LC_MQTT_PUBLISH_REFUSED");
    link.PostEvent(base + "/events", "good");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub.On("events").contains("good"); }, 20000));
    EXPECT_FALSE(link.View().refusing);
    std::lock_guard lock(toldMutex);
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [](const QString& t) { return t.contains("could not be sent"); }),
              1);
}

// Closing returns while the link's thread still waits on a connect that nobody answers; that
// thread ends later on its own and never calls back into what was closed.
TEST(MqttLink, ClosingReturnsWhileTheBrokerNeverAnswersAndNothingIsCalledBackAfterwards) {
    SilentPort silent;
    const long long dropsBefore = ListenOverflows();
    auto calls = std::make_shared<std::atomic<int>>(0);
    tMqttLink::tOptions options;
    options.config = ReadMqttConfig(
        *MakeSettings({{"MqttBroker", QStringLiteral("mqtt://127.0.0.1:%1").arg(silent.Port())}}),
        "ttyX");
    options.willTopic = "lab/silent/status";
    auto link = std::make_unique<tMqttLink>(
        options, [calls](const QByteArray&, const QByteArray&, bool) { ++*calls; },
        [calls](const tMqttProblem&) { ++*calls; });
    // The kernel dropped the link's attempt: its thread now waits inside the connect.
    if (dropsBefore >= 0) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ListenOverflows() > dropsBefore; }, 20000));
    }
    link->PostEvent("lab/silent/events", "never sent");
    link.reset();
    const int callsAtClose = calls->load();
    // The next attempt is refused: the thread reports and ends, to nobody.
    silent.Close();
    ASSERT_TRUE(QTest::qWaitFor([] { return tMqttLink::RunningThreads() == 0; }, 60000));
    EXPECT_EQ(calls->load(), callsAtClose);
}
