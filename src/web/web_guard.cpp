#include "web/web_guard.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocketServer>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace {
QByteArray StatusLine(int status) {
    switch (status) {
        case 403:
            return QByteArrayLiteral("403 Forbidden");
        case 503:
            return QByteArrayLiteral("503 Service Unavailable");
        default:
            return QByteArray::number(status) + QByteArrayLiteral(" Refused");
    }
}

// What the guard keeps of a connection handed to the HTTP server: the bytes since the end of
// the last header block, and the last two bytes, where a blank line may have begun.
struct tWatch {
    qint64 sinceHead = 0;
    char previous[2] = {0, 0};
    bool skipNext = false;  // the readyRead emitted at the hand-over carries bytes already seen

    // False when a request (its header block, or whatever follows the last one) runs past
    // `limit` bytes.
    bool Take(const QByteArray& bytes, int limit) {
        for (const char c : bytes) {
            ++sinceHead;
            const bool blankLine =
                c == '\n' && (previous[1] == '\n' || (previous[1] == '\r' && previous[0] == '\n'));
            previous[0] = previous[1];
            previous[1] = c;
            if (!blankLine) continue;
            if (sinceHead > limit) return false;
            sinceHead = 0;
        }
        return sinceHead <= limit;
    }
};
}  // namespace

int HeaderBlockEnd(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') return static_cast<int>(i + 2);
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n')
            return static_cast<int>(i + 3);
    }
    return -1;
}

tRequestHead ParseRequestHead(const QByteArray& head) {
    tRequestHead parsed;
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return parsed;
    const QList<QByteArray> words = lines.first().trimmed().split(' ');
    if (words.size() != 3) return parsed;
    parsed.method = words[0];
    parsed.target = words[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        if (name == "upgrade" && lines[i].mid(colon + 1).trimmed().toLower() == "websocket")
            parsed.webSocket = true;
    }
    return parsed;
}

tWebGuard::tWebGuard(int maxRequestBytes, QWebSocketServer* sockets, tAdmit admitUpgrade,
                     QObject* parent)
    : QTcpServer(parent),
      maxRequestBytes_(maxRequestBytes),
      sockets_(sockets),
      admitUpgrade_(std::move(admitUpgrade)) {}

tWebGuard::~tWebGuard() = default;

void tWebGuard::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor) || held_.size() >= kMaxHeld) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    held_.insert(socket, true);
    // The socket reads no more than the bound and one byte: enough to see that a header block
    // is too long, and never a flood into memory.
    socket->setReadBufferSize(maxRequestBytes_ + 1);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Inspect(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (held_.remove(socket)) socket->deleteLater();
    });
    QTimer::singleShot(kHeadTimeoutMs, socket, [this, socket] {
        if (!held_.contains(socket)) return;
        Release(socket);
        socket->abort();
        socket->deleteLater();
    });
    // Bytes may have come with the connection.
    if (socket->bytesAvailable() > 0) Inspect(socket);
}

void tWebGuard::Inspect(QTcpSocket* socket) {
    if (!held_.contains(socket)) return;
    const QByteArray bytes = socket->peek(maxRequestBytes_ + 1);
    const int end = HeaderBlockEnd(bytes);
    if (end < 0 || end > maxRequestBytes_) {
        if (end < 0 && bytes.size() <= maxRequestBytes_) return;  // more to come
        Release(socket);
        socket->abort();
        socket->deleteLater();
        return;
    }
    const tRequestHead head = ParseRequestHead(bytes.left(end));
    if (!head.webSocket) {
        HandOver(socket);
        return;
    }
    const int status = head.method == "GET" && admitUpgrade_ ? admitUpgrade_(head.target) : 403;
    if (status == 101)
        Upgrade(socket);
    else
        Refuse(socket, status);
}

void tWebGuard::Release(QTcpSocket* socket) {
    held_.remove(socket);
    disconnect(socket, nullptr, this, nullptr);
    socket->setReadBufferSize(0);
}

void tWebGuard::Refuse(QTcpSocket* socket, int status) {
    Release(socket);
    socket->write("HTTP/1.1 " + StatusLine(status) +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void tWebGuard::Upgrade(QTcpSocket* socket) {
    Release(socket);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kViewerSendBuffer);
    sockets_->handleConnection(socket);
    emit socket->readyRead();
}

void tWebGuard::HandOver(QTcpSocket* socket) {
    Release(socket);
    auto watch = std::make_shared<tWatch>();
    // The first header block and whatever came after it are in the buffer now.
    if (!watch->Take(socket->peek(socket->bytesAvailable()), maxRequestBytes_)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Connected before the HTTP server's own, so it sees each new byte before the server
    // reads it away.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, watch] {
        if (watch->skipNext) {
            watch->skipNext = false;
            return;
        }
        if (watch->Take(socket->peek(socket->bytesAvailable()), maxRequestBytes_)) return;
        // Nothing more reaches the HTTP server, which deletes the socket once it is closed.
        disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->abort();
    });
    addPendingConnection(socket);
    // Qt versions differ in whether adding a connection tells the HTTP server by itself.
    if (hasPendingConnections()) emit newConnection();
    watch->skipNext = true;
    emit socket->readyRead();
    watch->skipNext = false;
}

void tWebGuard::ResetWhenClosed(const QHostAddress& peer, quint16 port) {
#ifdef Q_OS_UNIX
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        if (socket->peerPort() != port || socket->peerAddress() != peer ||
            socket->socketDescriptor() < 0)
            continue;
        const linger now{1, 0};
        ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now,
                     sizeof now);
    }
#else
    Q_UNUSED(peer)
    Q_UNUSED(port)
#endif
}
