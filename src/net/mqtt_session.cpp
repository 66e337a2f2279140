#include "net/mqtt_session.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

namespace {
// A refused topic in a SUBACK.
constexpr int kSubscriptionRefused = 0x80;

void OnConnect(mosquitto*, void* user, int rc) { static_cast<tSession*>(user)->connack = rc; }
void OnDisconnect(mosquitto*, void* user, int) { static_cast<tSession*>(user)->lost = true; }
void OnPublish(mosquitto*, void* user, int mid) { static_cast<tSession*>(user)->acks.push_back(mid); }
void OnSubscribe(mosquitto*, void* user, int mid, int count, const int* granted) {
    auto* session = static_cast<tSession*>(user);
    const auto it = session->subscribing.find(mid);
    if (it == session->subscribing.end()) return;
    for (int i = 0; i < count; ++i)
        if (granted[i] == kSubscriptionRefused) session->refusedSubscriptions << it->second;
    session->subscribing.erase(it);
}
void OnMessage(mosquitto*, void* user, const mosquitto_message* m) {
    static_cast<tSession*>(user)->incoming.push_back(
        {QByteArray(m->topic), QByteArray(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
}
void OnLog(mosquitto*, void* user, int level, const char* text) {
    if (level == MOSQ_LOG_ERR) static_cast<tSession*>(user)->libraryError = QString::fromUtf8(text);
}

}  // namespace

void WatchSession(mosquitto* mosq) {
    mosquitto_connect_callback_set(mosq, OnConnect);
    mosquitto_disconnect_callback_set(mosq, OnDisconnect);
    mosquitto_publish_callback_set(mosq, OnPublish);
    mosquitto_subscribe_callback_set(mosq, OnSubscribe);
    mosquitto_message_callback_set(mosq, OnMessage);
    mosquitto_log_callback_set(mosq, OnLog);
}

bool Transient(int rc) {
    return rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NOMEM || rc == MOSQ_ERR_ERRNO ||
           rc == MOSQ_ERR_KEEPALIVE || rc == MOSQ_ERR_TLS;
}

QString Reason(int rc, const QString& libraryError) {
    QString why = rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno))
                                       : QString::fromUtf8(mosquitto_strerror(rc));
    if (!libraryError.isEmpty()) why += QStringLiteral(" (") + libraryError + u')';
    return why;
}
