#pragma once

#include <QtGlobal>
#include <memory>
#include <utility>
#include <vector>

#include "model/channels.h"
#include "model/event_marks.h"
#include "model/mark_set.h"
#include "model/record_view.h"

struct tSample;

// One record, held once: what a measurement streamed or a file gave back. The window's charts
// draw from it, review, export and statistics read it, and the recorder and the analysis tools
// use the same type, with or without a window.
//
// Layout. The samples lie in columns, in blocks of kBlockSamples samples that are never moved
// once allocated: growing never copies what is there, and a block's pages cost memory only as
// samples reach them. A sample takes 48 bytes:
//   - its time on the record (double, seconds),
//   - the ball's own time stamp as it came (float, seconds),
//   - the nine channel values as parsed: the raw field of the sample line with the relative
//     reading applied, in 32-bit float as the decoder computes it.
// Value() scales a raw value exactly as the decoder does (ScaleRawValue), so every reader, the
// export first, sees the very doubles that the decoder gave, bit for bit. A value handed in as a
// double (a sink's Append, a file's decimals) is kept as the float that scales back to it
// (RawValueOf); for a value that came from the decoder that float is the parsed one, so nothing
// changes, and a file's decimals come back to within a float's precision.
// On top, each channel keeps the least and greatest raw value of every kSummarySamples samples
// (about 1 byte a sample for all nine), which lets a chart of hours find a column's extent
// without reading its samples.
//
// Order. Samples are kept in ascending time. One that is older than the last goes after the
// last sample whose time is not above its own (ties keep arrival order); that costs a move of
// what lies behind it and is counted by Version(). Appending in time order costs a constant.
// A time that is no number, and any time after one, is appended: nothing crashes on it, but
// the searches by time are meaningless past it.
//
// Not copyable: a chart or a review state refers to one record for its whole life, and the
// record it shows changes in place (Clear, Swap).
class tRecord : public tRecordView, public tRecordSink {
public:
    static constexpr int kBlockShift = 16;
    static constexpr int kBlockSamples = 1 << kBlockShift;
    static constexpr int kSummarySamples = 64;

    tRecord();
    ~tRecord() override;
    tRecord(const tRecord&) = delete;
    tRecord& operator=(const tRecord&) = delete;

    // --- samples
    int Count() const override { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    double Time(int index) const override { return BlockOf(index).time[Offset(index)]; }
    double Value(int channel, int index) const override {
        return Scale(channel, Raw(channel, index));
    }
    void ReadValues(int channel, int first, int count, double* out) const override;
    // The value as parsed, before scaling.
    float Raw(int channel, int index) const { return BlockOf(index).raw[channel][Offset(index)]; }
    // The ball's own time stamp of the sample (seconds), before the record placed it.
    float DeviceTime(int index) const { return BlockOf(index).device[Offset(index)]; }

    // Appends a decoded sample (its time, device time and values); returns its index. Throws
    // std::bad_alloc when no block can be had, as a full vector would.
    int Append(const tSample& sample);
    // tRecordSink: a sample read back from a file; the device time is the record time.
    void Append(double time, const double (&values)[kChannelCount]) override;
    void Expect(int samples) override { (void)samples; }
    // Drops every sample, gap, restart and mark and returns the memory: a new record.
    void Clear();
    // Exchanges everything with another record (a file read aside, then shown).
    void Swap(tRecord& other) noexcept;
    // Drops samples [0, index) and the gaps, restarts and marks that lie before the first one
    // left: the front of a stream that waits for a trigger. Costs a move of what is kept.
    void DropBefore(int index);
    // Moves every time of the record by `by` seconds: samples, gaps, restarts and marks.
    void ShiftTimes(double by);

    // --- search by time
    // The first sample whose time is not below `time` (Count() when none).
    int LowerBound(double time) const;
    // The first sample whose time is above `time` (Count() when none).
    int UpperBound(double time) const;
    // The least and the greatest value of samples [from, to) of a channel. A value that is no
    // number is passed over; a span of nothing else (or an empty one) gives NaN for both.
    // Spans longer than a few summaries read the summaries for their whole runs.
    std::pair<double, double> ValueRange(int channel, int from, int to) const;

    // Counts the changes other than appends at the end (an insert before the last sample, a
    // clear, a swap, a drop or a shift): a reader that saw the samples of one version may take the first of them
    // as they were.
    quint64 Version() const { return version_; }

    // --- the record's time line
    // The ball was away between `from` and `to` (record seconds); its clock started again at
    // `at`. Both are kept in the order they happened.
    struct tGap {
        double from = 0;
        double to = 0;
    };
    void AddGap(double from, double to) { gaps_.push_back({from, to}); }
    void AddRestart(double at) { restarts_.push_back(at); }
    const std::vector<tGap>& Gaps() const { return gaps_; }
    const std::vector<double>& Restarts() const { return restarts_; }

    // --- marks
    // The moments marked while measuring.
    tEventMarks& EventMarks() { return eventMarks_; }
    const tEventMarks& EventMarks() const { return eventMarks_; }
    // The export marks of a channel: the samples marked on its line.
    tMarkSet& ExportMarks(int channel) { return exportMarks_[channel]; }
    const tMarkSet& ExportMarks(int channel) const { return exportMarks_[channel]; }
    // True when some channel marks a sample of this record.
    bool HasExportMarks() const;

    // Bytes held for samples and their summaries, used and reserved: whole blocks, even where
    // their pages were never touched.
    qint64 CapacityBytes() const;

    // A raw value of a channel scaled as the decoder scales it.
    static double Scale(int channel, float raw) { return ScaleRawValue(channel, raw); }

private:
    struct tBlock {
        double time[kBlockSamples];
        float device[kBlockSamples];
        float raw[kChannelCount][kBlockSamples];
    };
    static int Offset(int index) { return index & (kBlockSamples - 1); }
    const tBlock& BlockOf(int index) const { return *blocks_[size_t(index) >> kBlockShift]; }
    tBlock& BlockOf(int index) { return *blocks_[size_t(index) >> kBlockShift]; }
    int Add(double time, float device, const float (&raw)[kChannelCount]);
    void Grow();
    void ShiftUp(int index);
    const std::pair<float, float>* Summaries(int channel, int runs) const;

    std::vector<std::unique_ptr<tBlock>> blocks_;
    int count_ = 0;
    quint64 version_ = 0;
    // Per channel, the least and greatest raw value of each whole run of kSummarySamples
    // samples, made as far as a query needed them; an insert drops those from its run on.
    mutable std::vector<std::pair<float, float>> summaries_[kChannelCount];
    std::vector<tGap> gaps_;
    std::vector<double> restarts_;
    tEventMarks eventMarks_;
    tMarkSet exportMarks_[kChannelCount];
};
