#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

struct mosquitto;

// One client's conversation with the library, as the link's thread sees it: the callbacks only
// write down what happened, and the link acts on it between two turns of the network loop.

struct tIncomingMessage {
    QByteArray topic;
    QByteArray payload;
    bool retained = false;
};

// What the library's callbacks report; they run on the link's thread only.
struct tSession {
    std::vector<int> acks;
    std::vector<tIncomingMessage> incoming;
    std::map<int, QString> subscribing;  // by message id
    QStringList refusedSubscriptions;
    int connack = -1;
    bool lost = false;
    QString libraryError;
};

// Points the client's callbacks at `session`, its user data (given to mosquitto_new).
void WatchSession(mosquitto* mosq);

// A publish that failed for the connection's sake goes again; any other failure would repeat.
bool Transient(int rc);

// A result code in words, with the library's last logged error.
QString Reason(int rc, const QString& libraryError);
