#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "model/event_marks.h"
#include "model/host_clock.h"

// The host's clock fitted to a record's, and the marks taken on the host's clock before the
// record had a sample to fit it to. A mark is the moment a key was pressed, not the last
// chunk's, so it is placed through the fit; a mark made before the first chunk of a record is
// held until that chunk comes and then placed like any other.
//
//   tMarkClock clock;
//   clock.Place(1, pressedAt, "start");       // no fit yet: held, nothing returned
//   clock.Add(arrival, recordTimeOfChunkEnd); // returns mark 1, now at its record time
class tMarkClock {
public:
    // A new record: no fit, nothing held.
    void Reset();
    // The record's time base began anew (a restart of the ball's clock, a gap): the old points
    // no longer fit, and until new ones come the last fit goes on.
    void Restart();
    // True until the next Add after a Reset or Restart: that chunk begins a fit.
    bool Fresh() const { return fresh_; }

    // The last sample of a chunk that arrived at `host` lies at `record`. Returns the marks that
    // waited for a fit, placed on the record, in the order they were made.
    std::vector<tEventMark> Add(double host, double record);
    // A mark made at `host` with the number it gets: its record time when there is a fit;
    // nothing when it is held for the next chunk.
    std::optional<double> Place(int number, double host, const QString& label);
    // A new label for a mark that is held; false when no held mark has that number.
    bool Relabel(int number, const QString& label);
    int HeldCount() const { return static_cast<int>(held_.size()); }

    const tHostClockFit& Fit() const { return fit_; }

private:
    struct tHeld {
        int number;
        double host;
        QString label;
    };
    tHostClockFit fit_;
    std::vector<tHeld> held_;
    bool fresh_ = true;
};
