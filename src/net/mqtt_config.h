#pragma once

#include <QString>
#include <optional>

#include "net/mqtt_problem.h"

class tSettings;

// Where the broker is: "mqtt://host[:port]" (1883) or "mqtts://host[:port]" (8883, TLS).
struct tBrokerAddress {
    QString host;
    int port = 1883;
    bool tls = false;
};

// None, with the reason in `error`, for an address that does not parse.
std::optional<tBrokerAddress> ParseBrokerAddress(const QString& text, tMqttProblem& error);

// The password: the file's first line, UTF-8 text. A file that others may read (or write) is
// refused, so that the password never lies open on a shared machine. Empty when all is well,
// else the reason.
tMqttProblem ReadPasswordFile(const QString& path, QString& password);

// The base of the topics: the setting "MqttTopic" (default "mirelvane/{host}/{ball}") with
// {host} the machine's name and {ball} the port's file name ("ttyUSB0"), without a trailing
// "/". MQTT's wildcards, blanks in the names and characters that no topic may hold become "_",
// so the base is always one that can be published to; MqttTopicProblem tells the user when
// the pattern itself was at fault.
QString MqttTopicBase(const QString& pattern, const QString& port);

// Why the pattern cannot name the topics (a wildcard, a leading "$", a character that no
// topic may hold, too long for the protocol); empty when it can.
tMqttProblem MqttTopicProblem(const QString& pattern, const QString& port);

// The topics below the base: what is sent, and the commands that come in.
inline constexpr const char* kMqttLeaves[] = {"samples", "status", "events", "marks/set", "control/set"};

// The MQTT settings of one ball's publisher, read once.
struct tMqttConfig {
    bool enabled = false;  // "MqttBroker" is set
    tBrokerAddress broker;
    QString topic;  // the base
    QString user;
    QString password;
    QString caFile;
    int qos = 1;
    bool remoteControl = false;
    // Seconds of samples kept while the broker is away ("MqttQueueSeconds", default 60).
    double queueSeconds = 60;
    // Why the settings cannot be used (empty when they can); nothing is sent then.
    tMqttProblem error;

    bool operator==(const tMqttConfig& o) const;
    bool operator!=(const tMqttConfig& o) const { return !(*this == o); }
};

tMqttConfig ReadMqttConfig(const tSettings& settings, const QString& port);
