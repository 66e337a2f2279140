#include "net/mqtt_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>
#include <cstring>

#include "app/number_settings.h"
#include "app/settings.h"

namespace {
constexpr int kPlainPort = 1883;
constexpr int kTlsPort = 8883;
constexpr qint64 kMaxPasswordFile = 4096;
constexpr qsizetype kMaxTopicBytes = 65535;  // the protocol's length field
const QString kDefaultPattern = QStringLiteral("mirelvane/{host}/{ball}");

QString Setting(const tSettings& settings, const char* name) {
    return settings.GetSettingByName(QLatin1String(name)).trimmed();
}

// What the protocol forbids in a topic, as the client library checks it: control characters and
// the Unicode non-characters. A lone surrogate comes in as itself and is no character at all.
bool Forbidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
           (c >= 0xD800 && c <= 0xDFFF);
}
bool Wildcard(char32_t c) { return c == u'+' || c == u'#'; }

// Calls `visit` with each character of `text` and the number of UTF-16 units it takes.
template <typename F>
void EachCharacter(const QString& text, F visit) {
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]), 2);
            i += 2;
        } else {
            visit(char32_t(c.unicode()), 1);
            ++i;
        }
    }
}

// `text` with each character that `bad` picks replaced by "_".
template <typename F>
QString Replaced(const QString& text, F bad) {
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    EachCharacter(text, [&](char32_t c, int units) {
        if (bad(c))
            out += u'_';
        else
            out += QStringView(text).mid(at, units);
        at += units;
    });
    return out;
}

template <typename F>
bool Holds(const QString& text, F bad) {
    bool found = false;
    EachCharacter(text, [&](char32_t c, int) { found = found || bad(c); });
    return found;
}

// One level of a topic: no separator, no wildcard, nothing blank.
QString TopicLevel(const QString& text) {
    const QString level = Replaced(text, [](char32_t c) {
        return c == u'/' || Wildcard(c) || Forbidden(c) || QChar::isSpace(c);
    });
    return level.isEmpty() ? QStringLiteral("_") : level;
}

// A host name as the resolver takes it: letters, digits and the marks of an address.
bool HostIsClean(const QString& host) {
    return !Holds(host, [](char32_t c) { return Forbidden(c) || QChar::isSpace(c) || c == u'/' || c == u'@'; });
}
}  // namespace

std::optional<tBrokerAddress> ParseBrokerAddress(const QString& text, tMqttProblem& error) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const QString shown = Shortened(text);
    if (!url.isValid() || (scheme != u"mqtt" && scheme != u"mqtts")) {
        error = tMqttProblem("LC_MQTT_BROKER_ADDRESS",
                             "the broker address \"%1\" is not mqtt://host[:port] or mqtts://host[:port]", {shown});
        return std::nullopt;
    }
    if (url.host().isEmpty() || !HostIsClean(url.host()) || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != u"/") || url.hasQuery() || url.hasFragment()) {
        error = tMqttProblem("LC_MQTT_BROKER_EXTRA", "the broker address \"%1\" must name only a host and a port",
                             {shown});
        return std::nullopt;
    }
    tBrokerAddress address;
    address.tls = scheme == u"mqtts";
    address.host = url.host();
    address.port = url.port(address.tls ? kTlsPort : kPlainPort);
    if (address.port < 1 || address.port > 65535) {
        error = tMqttProblem("LC_MQTT_BROKER_PORT", "the broker address \"%1\" has no port from 1 to 65535", {shown});
        return std::nullopt;
    }
    return address;
}

tMqttProblem ReadPasswordFile(const QString& path, QString& password) {
    password.clear();
    const auto unreadable = [&] {
        return tMqttProblem("LC_MQTT_PASSWORD_UNREADABLE", "the password file \"%1\" cannot be read", {path});
    };
    // Opened before it is looked at, so that what is checked is what is read; a pipe in its
    // place must not hold the opening up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return unreadable();
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return unreadable();
    if (!S_ISREG(st.st_mode))
        return tMqttProblem("LC_MQTT_PASSWORD_NOT_FILE", "the password file \"%1\" is not a file", {path});
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return tMqttProblem("LC_MQTT_PASSWORD_OPEN", "the password file \"%1\" may be read by others: chmod 600 it",
                            {path});
    QByteArray content(kMaxPasswordFile + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < content.size()) {
        const ssize_t n = ::read(fd, content.data() + size, static_cast<size_t>(content.size() - size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable();
        if (n == 0) break;
        size += n;
    }
    if (size > kMaxPasswordFile) return unreadable();
    content.truncate(size);
    const qsizetype end = content.indexOf('\n');
    QByteArray line = end < 0 ? content : content.left(end);
    if (line.endsWith('\r')) line.chop(1);
    // The library takes the password as a C string: a NUL would cut it short, and bytes that are
    // not UTF-8 would come out changed; either way a wrong password would go to the broker.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line);
    if (line.contains('\0') || decoder.hasError())
        return tMqttProblem("LC_MQTT_PASSWORD_NOT_TEXT",
                            "the first line of the password file \"%1\" is not UTF-8 text without NUL bytes", {path});
    password = text;
    return {};
}

QString MqttTopicBase(const QString& pattern, const QString& port) {
    QString base = Replaced(pattern.isEmpty() ? kDefaultPattern : pattern,
                            [](char32_t c) { return Wildcard(c) || Forbidden(c); });
    base.replace(QLatin1String("{host}"), TopicLevel(QSysInfo::machineHostName()));
    base.replace(QLatin1String("{ball}"), TopicLevel(QFileInfo(port).fileName()));
    while (base.endsWith(u'/')) base.chop(1);
    return base;
}

tMqttProblem MqttTopicProblem(const QString& pattern, const QString& port) {
    const QString shown = Shortened(pattern);
    if (Holds(pattern, Wildcard))
        return tMqttProblem("LC_MQTT_TOPIC_WILDCARD",
                            "the topic \"%1\" holds + or #, which only subscribers may use: nothing could be sent",
                            {shown});
    if (pattern.startsWith(u'$'))
        return tMqttProblem("LC_MQTT_TOPIC_DOLLAR",
                            "the topic \"%1\" begins with $, which brokers keep for themselves", {shown});
    if (Holds(pattern, Forbidden))
        return tMqttProblem("LC_MQTT_TOPIC_CHARACTERS",
                            "the topic \"%1\" holds control characters, which no topic may hold", {shown});
    qsizetype longest = 0;
    for (const char* leaf : kMqttLeaves) longest = std::max<qsizetype>(longest, qsizetype(std::strlen(leaf)));
    if (MqttTopicBase(pattern, port).toUtf8().size() + 1 + longest > kMaxTopicBytes)
        return tMqttProblem("LC_MQTT_TOPIC_LONG", "the topic \"%1\" is longer than MQTT allows", {shown});
    return {};
}

bool tMqttConfig::operator==(const tMqttConfig& o) const {
    return enabled == o.enabled && broker.host == o.broker.host && broker.port == o.broker.port &&
           broker.tls == o.broker.tls && topic == o.topic && user == o.user && password == o.password &&
           caFile == o.caFile && qos == o.qos && remoteControl == o.remoteControl &&
           queueSeconds == o.queueSeconds && error == o.error;
}

tMqttConfig ReadMqttConfig(const tSettings& settings, const QString& port) {
    tMqttConfig config;
    const QString broker = Setting(settings, "MqttBroker");
    if (broker.isEmpty()) return config;
    config.enabled = true;
    const QString pattern = Setting(settings, "MqttTopic");
    config.topic = MqttTopicBase(pattern, port);
    config.user = Setting(settings, "MqttUser");
    config.caFile = Setting(settings, "MqttCaFile");
    config.qos = ReadNumberSetting(settings, "MqttQos");
    config.remoteControl = ReadNumberSetting(settings, "MqttRemoteControl") == 1;
    config.queueSeconds = ReadNumberSetting(settings, "MqttQueueSeconds");

    if (const auto address = ParseBrokerAddress(broker, config.error)) config.broker = *address;
    if (!config.error.isEmpty()) return config;
    config.error = MqttTopicProblem(pattern, port);
    if (!config.error.isEmpty()) return config;
    const QString passwordFile = Setting(settings, "MqttPasswordFile");
    if (!passwordFile.isEmpty()) config.error = ReadPasswordFile(passwordFile, config.password);
    if (config.error.isEmpty() && !config.caFile.isEmpty() && !QFileInfo(config.caFile).isReadable())
        config.error = tMqttProblem("LC_MQTT_CA_UNREADABLE", "the CA file \"%1\" cannot be read", {config.caFile});
    return config;
}
