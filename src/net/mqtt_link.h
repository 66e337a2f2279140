#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

#include "net/mqtt_config.h"

// One connection to a broker, run on a thread of its own through libmosquitto. The caller
// posts messages and returns at once: the link never blocks the poster on the network.
//
// Order and loss: every message goes through one queue, oldest first, and is handed to the
// library only while the broker has accepted the connection, a few at a time. A message leaves
// the queue when the broker acknowledged it (QoS 1 and 2) or it was written (QoS 0). When the
// connection drops, the client is thrown away with whatever it held, and everything not yet
// acknowledged goes out again, in order, after the reconnect; so a subscriber sees every
// message at least once, a few perhaps twice, never out of order. Samples queue for at most
// `queueSeconds` of their posting: beyond, the oldest that were not handed over yet are dropped
// and counted. Events are never dropped (beyond a large bound), the status is only its latest.
// A message that the library refuses outright (it would be refused again and again) is dropped,
// counted and told, so that it holds nothing up behind it.
//
// Closing never waits for the network: the destructor cuts the callbacks off and returns, and
// the thread goes on alone for a short while to send what it holds, then the final status,
// disconnects and ends. A link opened in place of a closed one waits for that one to end
// first, so that nothing of the old overtakes the new on the same topics.
class tMqttLink {
public:
    enum class tState { Connecting, Connected, Down };
    struct tView {
        tState state = tState::Connecting;
        tMqttProblem problem;       // the last problem (empty after a good connect)
        bool refusing = false;      // the last message handed over was refused outright
        long long dropped = 0;      // samples dropped for good
        long long queued = 0;       // samples posted and not acknowledged yet
        long long delivered = 0;    // samples acknowledged
        long long droppedEvents = 0;
        long long refused = 0;      // messages refused outright
    };
    struct tOptions {
        tMqttConfig config;
        QString willTopic;      // the status topic, which the last will sets to offline
        QByteArray willPayload;
        QStringList subscriptions;
        int keepAliveSeconds = 10;
    };
    // Called on the link's thread, and never once the destructor has returned. A message on a
    // subscribed topic, with its retain flag (a retained one was kept by the broker from some
    // time before, not sent now); a new problem, or an empty one each time the broker accepted
    // the connection.
    using tIncoming = std::function<void(const QByteArray& topic, const QByteArray& payload, bool retained)>;
    using tProblem = std::function<void(const tMqttProblem& problem)>;

    // `after`: the link that this one replaces, if any; this one connects once that one has
    // ended (or had its time to).
    tMqttLink(tOptions options, tIncoming incoming, tProblem problem, const tMqttLink* after = nullptr);
    // Returns at once; see above.
    ~tMqttLink();
    tMqttLink(const tMqttLink&) = delete;
    tMqttLink& operator=(const tMqttLink&) = delete;

    void PostSamples(const QString& topic, const QByteArray& payload, int samples);
    void PostEvent(const QString& topic, const QByteArray& payload);
    // Retained; a newer status replaces one not sent yet.
    void PostStatus(const QString& topic, const QByteArray& payload);
    // The status sent as the link closes.
    void SetFinalStatus(const QByteArray& payload);

    tView View() const;

    // The threads of links, open or closing, that have not ended yet.
    static int RunningThreads();
    // Waits until every link's thread has ended, at most `limit`; true when they all have. The
    // process waits so as it exits.
    static bool WaitForThreads(std::chrono::milliseconds limit);

private:
    struct tShared;
    std::shared_ptr<tShared> shared_;
};
