// mirelvane-record with a broker of its own: what comes from the network, and what the user
// learns of the network without a window.
#include <gtest/gtest.h>

#include <QDir>

#include "device/ballsim_process.h"
#include "net/mqtt_test_support.h"
#include "record/recorder_support.h"
#include "support/temp_folder.h"

namespace {
QStringList Arguments(const QString& port, const QString& out, const QString& config) {
    return {QStringLiteral("--port"), port, QStringLiteral("--out"), out, QStringLiteral("--name"),
            QStringLiteral("r"), QStringLiteral("--format"), QStringLiteral("data"),
            QStringLiteral("--config"), config, QStringLiteral("--lines"), QStringLiteral("100000")};
}
}  // namespace

// A retained "stop" or mark is an old message: it must not end a new recording the moment the
// recorder subscribes, nor be placed again at every connect. A stop that is sent now ends the
// recording as "stop" on standard input does, with its files.
TEST(RecorderNetwork, OnlyAStopSentNowEndsTheRecordingAndItsFilesAreWritten) {
    Broker broker;
    ASSERT_TRUE(broker.Start());
    const QString base = QStringLiteral("lab/rec");
    const QStringList login = broker.ClientOptions();
    ASSERT_TRUE(RunTool("mosquitto_pub", login + QStringList{"-t", base + "/control/set", "-q", "1", "-r", "-m", "stop"}));
    ASSERT_TRUE(RunTool("mosquitto_pub", login + QStringList{"-t", base + "/marks/set", "-q", "1", "-r", "-m", "old mark"}));
    TempFolder out;
    const QString config = out.Write(QStringLiteral("rec.cfg"),
                                     "MqttBroker=" + broker.Address().toUtf8() + "\nMqttTopic=" + base.toUtf8() +
                                         "\nMqttUser=ball\nMqttPasswordFile=" + broker.PasswordFile().toUtf8() +
                                         "\nMqttRemoteControl=1\n");
    BallsimProcess sim{QStringList()};
    ASSERT_FALSE(sim.Path().isEmpty());
    Recorder recorder;
    recorder.Start(Arguments(sim.Path(), out.Path(QStringLiteral("files")), config));
    ASSERT_TRUE(recorder.WaitFor("recording 1 ball")) << recorder.Errors().constData();
    // Long after the retained messages came with the subscription.
    QByteArray journal;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QStringList names = QDir(out.Path(QStringLiteral("files"))).entryList({QStringLiteral("*.mvrec")});
        journal = names.isEmpty() ? QByteArray() : ReadAll(out.Path(QStringLiteral("files/") + names.first()));
        return journal.count("\nax:") >= 200 || recorder.process.state() == QProcess::NotRunning;
    }, 30000));
    ASSERT_EQ(recorder.process.state(), QProcess::Running) << recorder.out.constData();

    ASSERT_TRUE(RunTool("mosquitto_pub", login + QStringList{"-t", base + "/marks/set", "-q", "1", "-m", "now"}));
    ASSERT_TRUE(recorder.WaitFor("mark 1 at")) << recorder.out.constData();
    ASSERT_TRUE(RunTool("mosquitto_pub", login + QStringList{"-t", base + "/control/set", "-q", "1", "-m", "stop"}));
    EXPECT_EQ(recorder.Finish(), 0) << recorder.Errors().constData();
    EXPECT_TRUE(recorder.out.contains("stopped from the network")) << recorder.out.constData();
    EXPECT_GE(DataFile(out.Path(QStringLiteral("files/r.tsv"))).rows.size(), 200u);
    const QByteArray events = ReadAll(out.Path(QStringLiteral("files/r_events.tsv")));
    EXPECT_TRUE(events.contains("\tnow\n")) << events.constData();
    EXPECT_FALSE(events.contains("old mark")) << events.constData();
}

TEST(RecorderNetwork, ProblemsWithTheBrokerAreSaidOnStandardError) {
    TempFolder out;
    BallsimProcess sim{QStringList()};
    ASSERT_FALSE(sim.Path().isEmpty());
    for (const QByteArray& settings : {QByteArray("MqttBroker=http://127.0.0.1:1883\n"),
                                       QByteArray("MqttBroker=mqtt://127.0.0.1:1\nMqttTopic=lab/+/x\n")}) {
        const QString config = out.Write(QStringLiteral("rec.cfg"), settings);
        Recorder recorder;
        // A command line in English: the problems come in English.
        QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
        english.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        recorder.process.setProcessEnvironment(english);
        QStringList arguments = Arguments(sim.Path(), out.Root(), config);
        arguments.last() = QStringLiteral("50");
        recorder.Start(arguments);
        EXPECT_EQ(recorder.Finish(), 0);
        const QByteArray errors = recorder.Errors();
        EXPECT_TRUE(errors.contains(": MQTT: ")) << settings.constData() << errors.constData();
        EXPECT_TRUE(errors.contains(settings.contains("http") ? "http://" : "lab/+/x")) << errors.constData();
        EXPECT_TRUE(errors.contains(settings.contains("http") ? "not mqtt://" : "+ or #")) << errors.constData();
    }
}
