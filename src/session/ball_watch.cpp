#include "session/ball_watch.h"

#include <QDateTime>
#include <utility>

#include "app/number_settings.h"
#include "device/device.h"
#include "device/reconnect_watch.h"

namespace {
qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }
}  // namespace

tBallWatch::tBallWatch(tSettings* settings)
    : watch_(std::make_unique<tReconnectWatch>(settings)), settings_(settings) {}

tBallWatch::~tBallWatch() = default;

void tBallWatch::Reset() {
    gapFrom_ = -1;
    lastSampleMs_ = NowMs();
}

void tBallWatch::SampleTaken() { lastSampleMs_ = NowMs(); }

bool tBallWatch::Lost(const QString& port, tFound found) {
    keeps_ = ReadNumberSetting(*settings_, "AutoReconnect") != 0;
    if (keeps_) watch_->Start(port, std::move(found));
    return keeps_;
}

bool tBallWatch::IsWatching() const { return watch_->IsWatching(); }

bool tBallWatch::Cancel() {
    keeps_ = false;
    if (!IsWatching()) return false;
    watch_->Cancel();
    return true;
}

bool tBallWatch::Returned() { return std::exchange(keeps_, false); }

double tBallWatch::Continue(double from) {
    gapFrom_ = from;
    return (NowMs() - lastSampleMs_) / 1000.0;
}

double tBallWatch::TakeGap() { return std::exchange(gapFrom_, -1); }
