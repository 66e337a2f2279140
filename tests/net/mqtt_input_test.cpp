// What the publisher reads from its settings and from the network.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <set>

#include "device/device_test_support.h"
#include "net/mqtt_config.h"
#include "net/mqtt_messages.h"
#include "base/builtin_texts.h"
#include "support/temp_folder.h"

TEST(MqttConfig, TheBrokerAddressParsesOnlyAsMqttOrMqttsWithAHostAndAPort) {
    tMqttProblem error;
    const auto plain = ParseBrokerAddress("mqtt://lab-pc", error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port, 1883);
    EXPECT_FALSE(plain->tls);
    const auto tls = ParseBrokerAddress("mqtts://10.0.0.5:9000", error);
    ASSERT_TRUE(tls);
    EXPECT_EQ(tls->port, 9000);
    EXPECT_TRUE(tls->tls);
    for (const char* bad : {"lab-pc:1883", "http://lab-pc", "mqtt://", "mqtt://lab-pc:99999", "mqtt://u:p@lab-pc",
                            "mqtt://lab-pc/topic"}) {
        error = {};
        EXPECT_FALSE(ParseBrokerAddress(bad, error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(MqttConfig, APasswordFileOthersMayReadIsRefusedAndNothingIsSentWithoutABroker) {
    TempFolder folder;
    const QString path = folder.Write("pw", "secret\r\nignored\n");
    QString password;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_TRUE(ReadPasswordFile(path, password).english.contains("chmod 600"));
    EXPECT_TRUE(password.isEmpty());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(ReadPasswordFile(path, password).isEmpty());
    EXPECT_EQ(password, "secret");

    EXPECT_FALSE(ReadMqttConfig(*MakeSettings({{"MqttUser", "u"}}), "/dev/ttyUSB0").enabled);
    const tMqttConfig bad = ReadMqttConfig(*MakeSettings({{"MqttBroker", "lab-pc"}}), "/dev/ttyUSB0");
    EXPECT_TRUE(bad.enabled);
    EXPECT_FALSE(bad.error.isEmpty());
    const tMqttConfig good = ReadMqttConfig(*MakeSettings({{"MqttBroker", "mqtt://lab-pc"}}), "/dev/ttyUSB0");
    EXPECT_TRUE(good.error.isEmpty()) << good.error.english.toStdString();
    EXPECT_EQ(good.qos, 1);
    EXPECT_TRUE(good.topic.startsWith("mirelvane/"));
    EXPECT_TRUE(good.topic.endsWith("/ttyUSB0"));
    EXPECT_EQ(MqttTopicBase("rooms/{ball}/", "/dev/tty+#"), "rooms/tty__");
}

TEST(MqttRemoteCommand, OnlyMarksComeInByDefaultAndBadPayloadsAreRefusedWithAReason) {
    EXPECT_EQ(ParseRemoteCommand("marks/set", "  go\tnow \n", false).label, "go now");
    EXPECT_EQ(ParseRemoteCommand("marks/set", "", false).kind, tRemoteCommand::Mark);
    EXPECT_EQ(ParseRemoteCommand("marks/set", QString(200, u'ж').toUtf8(), false).kind, tRemoteCommand::Mark);
    EXPECT_EQ(ParseRemoteCommand("control/set", "start", true).kind, tRemoteCommand::Start);
    EXPECT_EQ(ParseRemoteCommand("control/set", "STOP", true).kind, tRemoteCommand::Stop);
    for (const auto& [suffix, payload, remote] :
         std::vector<std::tuple<QByteArray, QByteArray, bool>>{{"marks/set", QByteArray(201, 'a'), true},
                                                               {"marks/set", QByteArray(5000, 'a'), true},
                                                               {"marks/set", "\xc3", true},
                                                               {"marks/set", QByteArray("a\0b", 3), true},
                                                               {"control/set", "stop", false},
                                                               {"control/set", "motor 255", true},
                                                               {"motor/set", "255", true}}) {
        const tRemoteCommand c = ParseRemoteCommand(suffix, payload, remote);
        EXPECT_EQ(c.kind, tRemoteCommand::None) << suffix.constData() << " " << payload.left(20).constData();
        EXPECT_FALSE(c.error.isEmpty());
    }
}

TEST(MqttConfig, ATopicThatNothingCouldBePublishedToIsRefusedAsTheSettingsLoad) {
    const auto errorOf = [](const QString& topic) {
        return ReadMqttConfig(
                   *MakeSettings({{"MqttBroker", "mqtt://lab-pc"}, {"MqttTopic", topic}}),
                   "/dev/ttyUSB0")
            .error;
    };
    EXPECT_EQ(errorOf("lab/+/ball").key, "LC_MQTT_TOPIC_WILDCARD");
    EXPECT_EQ(errorOf("lab/#").key, "LC_MQTT_TOPIC_WILDCARD");
    EXPECT_EQ(errorOf("$SYS/lab").key, "LC_MQTT_TOPIC_DOLLAR");
    EXPECT_EQ(errorOf(QStringLiteral("lab\tball")).key, "LC_MQTT_TOPIC_CHARACTERS");
    EXPECT_EQ(errorOf(QString(70000, u'a')).key, "LC_MQTT_TOPIC_LONG");
    EXPECT_TRUE(errorOf("lab/{host}/{ball}/").isEmpty());
    EXPECT_TRUE(errorOf("").isEmpty());
    // The base itself never holds what the library would refuse, whatever the pattern.
    EXPECT_EQ(MqttTopicBase(QStringLiteral("a/+/b#\x01/"), "ttyS0"), "a/_/b__");
    EXPECT_FALSE(MqttTopicBase("", "ttyS0").endsWith(u'/'));
}

TEST(MqttConfig, NumberSettingsTakeBlanksAndFallBackOnWhatIsOutOfRange) {
    const tMqttConfig blanks = ReadMqttConfig(*MakeSettings({{"MqttBroker", "mqtt://lab-pc"},
                                                             {"MqttQos", " 2 "},
                                                             {"MqttQueueSeconds", " 5"},
                                                             {"MqttRemoteControl", "1 "}}),
                                              "ttyS0");
    EXPECT_EQ(blanks.qos, 2);
    EXPECT_EQ(blanks.queueSeconds, 5);
    EXPECT_TRUE(blanks.remoteControl);
    const tMqttConfig bad = ReadMqttConfig(*MakeSettings({{"MqttBroker", "mqtt://lab-pc"},
                                                          {"MqttQos", "3"},
                                                          {"MqttQueueSeconds", "0,5"},
                                                          {"MqttRemoteControl", "2"}}),
                                           "ttyS0");
    EXPECT_EQ(bad.qos, 1);
    EXPECT_EQ(bad.queueSeconds, 60);
    EXPECT_FALSE(bad.remoteControl);
}

TEST(MqttConfig, APasswordThatWouldReachTheBrokerChangedIsRefusedAndAPipeDoesNotHoldTheReadingUp) {
    TempFolder folder;
    QString password;
    for (const QByteArray& content : {QByteArray("sec\0ret\n", 8), QByteArray("caf\xe9\n")}) {
        const QString path = folder.Write("pw", content);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(ReadPasswordFile(path, password).key, "LC_MQTT_PASSWORD_NOT_TEXT");
        EXPECT_TRUE(password.isEmpty());
    }
    const QString path = folder.Write("pw", "caf\xc3\xa9 \n");
    EXPECT_TRUE(ReadPasswordFile(path, password).isEmpty());
    EXPECT_EQ(password, QStringLiteral("caf\u00e9 "));
    const QString pipe = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(ReadPasswordFile(pipe, password).key, "LC_MQTT_PASSWORD_NOT_FILE");
    EXPECT_EQ(ReadPasswordFile(folder.Path("absent"), password).key, "LC_MQTT_PASSWORD_UNREADABLE");
}

TEST(MqttRemoteCommand, OnlyTheTwoCommandTopicsRightBelowTheBaseMatch) {
    const QByteArray base = "lab/ball";
    EXPECT_EQ(MatchCommandTopic("lab/ball/marks/set", base), tCommandTopic::Marks);
    EXPECT_EQ(MatchCommandTopic("lab/ball/control/set", base), tCommandTopic::Control);
    EXPECT_EQ(MatchCommandTopic("lab/ball/motor/set", base), tCommandTopic::Other);
    EXPECT_EQ(CommandSuffix(tCommandTopic::Other, "lab/ball/motor/set", base), "motor/set");
    for (const char* topic : {"lab/balloon/marks/set", "lab/ball", "lab/ball/",
                              "x/lab/ball/marks/set", "lab/ballmarks/set"})
        EXPECT_NE(MatchCommandTopic(topic, base), tCommandTopic::Marks) << topic;
    EXPECT_EQ(MatchCommandTopic("lab/ball", base), tCommandTopic::NotOurs);
}

TEST(MqttRemoteCommand, TheRateLimitLetsABurstThroughThenTheRateAndNeverSavesUpMore) {
    using namespace std::chrono_literals;
    tRateLimit limit(20, 20);
    const auto t0 = tRateLimit::tClock::time_point() + 1h;
    int taken = 0;
    for (int i = 0; i < 100; ++i) taken += limit.Take(t0);
    EXPECT_EQ(taken, 20);
    EXPECT_FALSE(limit.Take(t0 + 40ms));
    EXPECT_TRUE(limit.Take(t0 + 50ms));
    EXPECT_FALSE(limit.Take(t0 + 50ms));
    taken = 0;
    for (int i = 0; i < 100; ++i) taken += limit.Take(t0 + 1h);
    EXPECT_EQ(taken, 20);
    EXPECT_FALSE(limit.Take(t0));  // a clock that went back gives nothing
}

TEST(MqttProblem, ValuesAreFilledInOnceAndEveryTextExistsInEachLanguageWithItsPlaceholders) {
    const tMqttProblem p("LC_MQTT_COMMAND_REFUSED", "refused a message on %1: %2",
                         {QStringLiteral("a/%2/b"), tMqttProblem("LC_MQTT_COMMAND_NOT_TEXT",
                                                                 "the message is not UTF-8 text")});
    EXPECT_EQ(p.english, "refused a message on a/%2/b: the message is not UTF-8 text");
    EXPECT_EQ(p.Localized(),
              QStringLiteral("отклонено сообщение в a/%2/b: сообщение — не текст UTF-8"));

    // Every text the network's code names, in the built-in table (else the window throws) and
    // in both language files, with the same placeholders.
    const QRegularExpression keyPattern(QStringLiteral("\"(LC_MQTT_[A-Z0-9_]+)\""));
    std::set<QString> keys;
    const QDir src(QStringLiteral(MIRELVANE_SOURCE_DIR "/src"));
    for (const QString& file :
         QDir(src.filePath("net")).entryList({"*.cpp"}) +
             QStringList{"../ui/network_part.cpp", "../ui/network_dialog.cpp"})
        for (const auto& m :
             keyPattern.globalMatch(QString::fromUtf8(ReadWholeFile(src.filePath("net/" + file)))))
            keys.insert(m.captured(1));
    ASSERT_GT(keys.size(), 25u);
    const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    const auto placeholders = [&](const QString& text) {
        std::set<QString> found;
        for (const auto& m : placeholder.globalMatch(text)) found.insert(m.captured());
        return found;
    };
    for (const char* language : {"english", "kazakh"}) {
        const QString file = QString::fromUtf8(
            ReadWholeFile(QStringLiteral(MIRELVANE_SOURCE_DIR "/config/%1.lng").arg(language)));
        for (const QString& key : keys) {
            const QRegularExpressionMatch line =
                QRegularExpression(QStringLiteral("\n") + key + QStringLiteral("=([^\r\n]*)"))
                    .match(file);
            ASSERT_TRUE(line.hasMatch()) << language << " " << key.toStdString();
            EXPECT_EQ(placeholders(line.captured(1)), placeholders(LangConst(key)))
                << language << " " << key.toStdString();
        }
    }
}
