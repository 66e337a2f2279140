// The broker address and the topic pattern as a user may write them. The input is read twice:
// as UTF-8 and as UTF-16 (which reaches lone surrogates). Up to the first line end it is the
// text; after it, the port name that {ball} stands for.
#include <mosquitto.h>

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/mqtt_config.h"

namespace {
void Check(bool condition) {
    if (!condition) std::abort();
}

bool HasControl(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) return true;
    return false;
}

// A topic that the library takes: what the broker would be sent.
bool Publishable(const QByteArray& topic) {
    return mosquitto_pub_topic_check2(topic.constData(), size_t(topic.size())) ==
               MOSQ_ERR_SUCCESS &&
           mosquitto_validate_utf8(topic.constData(), int(topic.size())) == MOSQ_ERR_SUCCESS &&
           !topic.contains('\0');
}

void Try(const QString& text, const QString& port) {
    tMqttProblem error;
    if (const auto address = ParseBrokerAddress(text, error)) {
        Check(error.isEmpty());
        Check(address->port >= 1 && address->port <= 65535);
        Check(!address->host.isEmpty() && !HasControl(address->host) &&
              !address->host.contains(u' ') && !address->host.contains(u'/'));
    } else {
        Check(!error.isEmpty() && error.key.startsWith(QLatin1String("LC_MQTT_BROKER_")));
    }

    const QString base = MqttTopicBase(text, port);
    Check(!base.contains(u'+') && !base.contains(u'#') && !base.contains(QChar(0)) &&
          !HasControl(base));
    Check(!base.endsWith(u'/'));
    const QByteArray bytes = base.toUtf8();
    if (bytes.size() < 65000) Check(Publishable(bytes + "/samples"));

    const tMqttProblem problem = MqttTopicProblem(text, port);
    if (!problem.isEmpty()) {
        Check(problem.key.startsWith(QLatin1String("LC_MQTT_TOPIC_")));
        return;
    }
    // A pattern taken as it is never leaves the broker silent: every topic can be published to,
    // and the commands subscribed to.
    Check(!base.startsWith(u'$'));
    for (const char* leaf : kMqttLeaves) {
        const QByteArray topic = bytes + '/' + leaf;
        Check(Publishable(topic));
        Check(mosquitto_sub_topic_check2(topic.constData(), size_t(topic.size())) ==
              MOSQ_ERR_SUCCESS);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype end = input.indexOf('\n');
    const QByteArray text = end < 0 ? input : input.left(end);
    const QString port =
        end < 0 ? QStringLiteral("/dev/ttyUSB0") : QString::fromUtf8(input.mid(end + 1));
    Try(QString::fromUtf8(text), port);
    Try(QString(reinterpret_cast<const QChar*>(text.constData()), text.size() / 2), port);
    return 0;
}
