#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

#include "web/web_keys.h"

class QWebSocket;

// One browser of the class view on its WebSocket. What is sent to it waits in a queue of its
// own and goes to the socket only as fast as the socket writes it away, so that a slow phone
// holds up nobody; a queue that grows past its bound (about the backlog's 10 s of samples)
// means the viewer does not keep up, and it is dropped. It owns its socket.
//
// What a viewer sends is small text: a frame over kMaxFrameBytes or a binary one closes it.
// Text from a teacher goes to `commandReceived`; a viewer's key commands nothing, so its text
// is never even looked at.
class tWebViewer : public QObject {
    Q_OBJECT
public:
    // The ball's full rate, rounded up (115200 baud, lines of about 150 bytes).
    static constexpr int kLineSamplesPerSecond = 80;
    static constexpr int kMaxQueuedSamples = 10 * kLineSamplesPerSecond;
    // Events and statuses are few; this only bounds a flood of them.
    static constexpr int kMaxQueuedFrames = 2000;
    // Bytes handed to the socket ahead of what it has written.
    static constexpr qint64 kWriteAhead = 64 * 1024;

    tWebViewer(std::unique_ptr<QWebSocket> socket, tWebRole role, int ball, int maxFrameBytes,
               QObject* parent = nullptr);
    ~tWebViewer() override;

    tWebRole Role() const { return role_; }
    int Ball() const { return ball_; }
    bool IsOpen() const { return open_; }

    // Queues one text frame carrying `samples` samples and writes what the socket takes. False
    // when the queue overflowed: the viewer is then closed (Closed follows) and sends nothing
    // more.
    bool Send(const QString& frame, int samples);
    int QueuedSamples() const { return queuedSamples_; }

    // Closes the connection at once, without waiting for the browser.
    void Abort();

    std::function<void(const QString& text)> commandReceived;
    // Told before a viewer that did not keep up is closed (its address and port).
    std::function<void(const QHostAddress& peer, quint16 port)> overflowed;

signals:
    // The connection ended, whoever ended it; emitted once.
    void Closed(tWebViewer* viewer);

private:
    void Flush();
    void Text(const QString& text);
    void Ended();

    std::unique_ptr<QWebSocket> socket_;
    tWebRole role_;
    int ball_;
    int maxFrameBytes_;
    bool open_ = true;
    struct tFrame {
        QString text;
        int samples;
    };
    std::deque<tFrame> queue_;
    int queuedSamples_ = 0;
};
