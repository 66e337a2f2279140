#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class tDevice;
class tReconnectWatch;
class tSettings;

// What a measurement does about a ball that went away during a measurement: it watches for the
// ball when the setting "AutoReconnect" says so, keeps the record open meanwhile, and when the
// ball comes back the record goes on after a gap as long as the ball was away.
//
//   watch.Lost(port, found);        // the stream ended with the ball gone
//   ... found(device) ...           // the ball answered again
//   if (watch.Returned()) clock.ContinueAfter(watch.Continue(clock.LastTime()));
//   ... the first chunk placed after the break: watch.TakeGap() is where the gap began
class tBallWatch {
public:
    using tFound = std::function<void(std::unique_ptr<tDevice>)>;

    // `settings` is not owned ("AutoReconnect", and the probes' own keys).
    explicit tBallWatch(tSettings* settings);
    ~tBallWatch();
    tBallWatch(const tBallWatch&) = delete;
    tBallWatch& operator=(const tBallWatch&) = delete;

    // A new record: no gap waits, and the ball's last sample is now.
    void Reset();
    // A sample reached the record now; a later break is measured from here.
    void SampleTaken();

    // The ball on `port` went away during a measurement. Watches for it when the settings say
    // so (true then; `found` gets the ball that answered), else the record is over.
    bool Lost(const QString& port, tFound found);
    bool IsWatching() const;
    // True while the record of a lost ball waits for the ball's return.
    bool KeepsRecord() const { return keeps_ && IsWatching(); }
    // Ends the watch and gives the waiting record up; false when no watch ran.
    bool Cancel();
    // The watched ball answered: true when its record goes on.
    bool Returned();
    // The record goes on from record time `from`; returns how long the ball was away (seconds).
    double Continue(double from);
    // Where the gap of a break began, once: -1 when no break waits to be placed.
    double TakeGap();

private:
    std::unique_ptr<tReconnectWatch> watch_;
    tSettings* settings_;
    bool keeps_ = false;
    qint64 lastSampleMs_ = 0;
    double gapFrom_ = -1;
};
