#include "web/web_viewer.h"

#include <QWebSocket>

tWebViewer::tWebViewer(std::unique_ptr<QWebSocket> socket, tWebRole role, int ball,
                       int maxFrameBytes, QObject* parent)
    : QObject(parent),
      socket_(std::move(socket)),
      role_(role),
      ball_(ball),
      maxFrameBytes_(maxFrameBytes) {
    // The socket itself closes on a frame or a message over the bound, before it is buffered.
    socket_->setMaxAllowedIncomingFrameSize(static_cast<quint64>(maxFrameBytes_));
    socket_->setMaxAllowedIncomingMessageSize(static_cast<quint64>(maxFrameBytes_));
    connect(socket_.get(), &QWebSocket::bytesWritten, this, &tWebViewer::Flush);
    connect(socket_.get(), &QWebSocket::textMessageReceived, this, &tWebViewer::Text);
    connect(socket_.get(), &QWebSocket::binaryMessageReceived, this,
            [this] { socket_->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported); });
    connect(socket_.get(), &QWebSocket::disconnected, this, &tWebViewer::Ended);
    if (socket_->state() != QAbstractSocket::ConnectedState) open_ = false;
}

tWebViewer::~tWebViewer() {
    if (socket_) {
        disconnect(socket_.get(), nullptr, this, nullptr);
        socket_->abort();
    }
}

bool tWebViewer::Send(const QString& frame, int samples) {
    if (!open_) return false;
    queue_.push_back({frame, samples});
    queuedSamples_ += samples;
    Flush();
    if (queuedSamples_ <= kMaxQueuedSamples && static_cast<int>(queue_.size()) <= kMaxQueuedFrames)
        return true;
    if (overflowed) overflowed(socket_->peerAddress(), socket_->peerPort());
    Abort();
    return false;
}

void tWebViewer::Flush() {
    while (open_ && !queue_.empty() && socket_->bytesToWrite() < kWriteAhead) {
        const tFrame frame = std::move(queue_.front());
        queue_.pop_front();
        queuedSamples_ -= frame.samples;
        socket_->sendTextMessage(frame.text);
    }
}

void tWebViewer::Text(const QString& text) {
    if (text.size() > maxFrameBytes_ || text.toUtf8().size() > maxFrameBytes_) {
        socket_->close(QWebSocketProtocol::CloseCodeTooMuchData);
        return;
    }
    if (role_ == tWebRole::Teacher && commandReceived) commandReceived(text);
}

void tWebViewer::Abort() {
    if (!open_) return;
    queue_.clear();
    queuedSamples_ = 0;
    socket_->abort();
    Ended();
}

void tWebViewer::Ended() {
    if (!open_) return;
    open_ = false;
    queue_.clear();
    queuedSamples_ = 0;
    emit Closed(this);
}
