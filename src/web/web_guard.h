#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <functional>

class QHostAddress;
class QTcpSocket;
class QWebSocketServer;

// The listening socket of the class view, standing in front of Qt's HTTP server.
//
// Why it exists: Qt 6.4's HTTP server hands every WebSocket upgrade straight to a WebSocket
// server of its own before any route or key check runs, with no hook to refuse one, and it
// reads a request of any size. So every new connection is held here first, its bytes only
// peeked at (never read), until the header block of its first request is complete:
//   - a header block over the bound (or none within it) closes the connection;
//   - a WebSocket upgrade is answered here: `admitUpgrade` tells 101 (the socket goes to our own
//     WebSocket server, `sockets`), or the status to refuse with (403, 503), sent with no body;
//   - any other request goes to the HTTP server as if it had just connected: the socket joins
//     the pending connections, newConnection is emitted, then the socket's readyRead again, so
//     that the server reads the request still waiting in the socket's buffer.
// A connection handed to the HTTP server stays watched: its bytes are counted from the end of
// each header block, and one more request (or anything else) running past the bound closes
// it, since the HTTP server would buffer it whole. The HTTP server's own newWebSocketConnection
// is never connected, so that an upgrade that came later on a kept-alive connection is closed
// by the HTTP server itself, never served.
class tWebGuard : public QTcpServer {
public:
    // The status for an upgrade to `target` (the request line's path and query): 101 to let it
    // through, else the refusal.
    using tAdmit = std::function<int(const QByteArray& target)>;

    tWebGuard(int maxRequestBytes, QWebSocketServer* sockets, tAdmit admitUpgrade,
              QObject* parent = nullptr);
    ~tWebGuard() override;

    // Connections held at most at once, and how long one may take to send its header block: a
    // client that opens connections and sends nothing holds no more than these.
    static constexpr int kMaxHeld = 200;
    static constexpr int kHeadTimeoutMs = 10000;

    // The socket options of a WebSocket before its upgrade: a small send buffer, so that a
    // viewer that does not read shows up in bytesToWrite() soon instead of in the kernel.
    static constexpr int kViewerSendBuffer = 32 * 1024;

    // A connection upgraded through here, from `peer`:`port`, is to end with a reset rather than
    // an orderly close when it is closed: the orderly one would wait behind what its client
    // never read, and keep the connection in the kernel long after.
    void ResetWhenClosed(const QHostAddress& peer, quint16 port);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Inspect(QTcpSocket* socket);
    void Refuse(QTcpSocket* socket, int status);
    void Upgrade(QTcpSocket* socket);
    void HandOver(QTcpSocket* socket);
    void Release(QTcpSocket* socket);

    int maxRequestBytes_;
    QWebSocketServer* sockets_;
    tAdmit admitUpgrade_;
    QHash<QTcpSocket*, bool> held_;
};

// The end of the header block at the start of `bytes` (the index just past its blank line), or
// -1 while it has not come. Lines may end in CR LF or in a lone LF, as HTTP parsers take them.
int HeaderBlockEnd(const QByteArray& bytes);

// The first request's line and what the guard needs of its headers.
struct tRequestHead {
    QByteArray method;
    QByteArray target;       // path and query, as sent
    bool webSocket = false;  // "Upgrade: websocket"
};
tRequestHead ParseRequestHead(const QByteArray& head);
