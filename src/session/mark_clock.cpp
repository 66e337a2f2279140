#include "session/mark_clock.h"

#include <utility>

void tMarkClock::Reset() {
    fit_.Reset();
    held_.clear();
    fresh_ = true;
}

void tMarkClock::Restart() {
    fit_.Restart();
    fresh_ = true;
}

std::vector<tEventMark> tMarkClock::Add(double host, double record) {
    fit_.Add(host, record);
    fresh_ = false;
    std::vector<tEventMark> placed;
    for (tHeld& mark : std::exchange(held_, {}))
        placed.push_back({mark.number, fit_.RecordAt(mark.host), std::move(mark.label)});
    return placed;
}

std::optional<double> tMarkClock::Place(int number, double host, const QString& label) {
    if (fit_.HasFit()) return fit_.RecordAt(host);
    held_.push_back({number, host, label});
    return std::nullopt;
}

bool tMarkClock::Relabel(int number, const QString& label) {
    for (tHeld& mark : held_) {
        if (mark.number != number) continue;
        mark.label = label;
        return true;
    }
    return false;
}
