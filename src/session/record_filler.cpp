#include "session/record_filler.h"

#include "model/record.h"

void tRecordFiller::MeasurementStarted(const tMeasurementStart&) { record_.Clear(); }

void tRecordFiller::ChunkDecoded(const tMeasuredChunk& chunk) {
    for (const tSample& sample : chunk.samples) record_.Append(sample);
}

void tRecordFiller::GapPlaced(double from, double to) { record_.AddGap(from, to); }

void tRecordFiller::RestartPlaced(double at) { record_.AddRestart(at); }

void tRecordFiller::MarkPlaced(const tEventMark& mark) { record_.EventMarks().Restore(mark); }

void tRecordFiller::MarkLabelled(const tEventMark& mark) { record_.EventMarks().Restore(mark); }
