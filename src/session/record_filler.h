#pragma once

#include "session/measurement.h"

class tRecord;

// Keeps a record as a measurement makes it: a new record at Start, every placed sample, the
// gaps and restarts of the ball's clock and the marks with their labels. The window and any
// other front end that shows or analyses the record add one before their own listeners, so
// the record already holds a chunk when they are told of it.
class tRecordFiller : public tMeasurementListener {
public:
    explicit tRecordFiller(tRecord& record) : record_(record) {}

    void MeasurementStarted(const tMeasurementStart& start) override;
    void ChunkDecoded(const tMeasuredChunk& chunk) override;
    void GapPlaced(double from, double to) override;
    void RestartPlaced(double at) override;
    void MarkPlaced(const tEventMark& mark) override;
    void MarkLabelled(const tEventMark& mark) override;

private:
    tRecord& record_;
};
