#include "model/record.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "model/sample_decoder.h"

namespace {
constexpr float kNoLow = std::numeric_limits<float>::infinity();
constexpr float kNoHigh = -std::numeric_limits<float>::infinity();

// Widens [low, high] to the values of data[0, n). A NaN fails both comparisons and is passed
// over, so one odd value neither hides the others nor spreads into the summaries.
void Widen(const float* data, int n, float& low, float& high) {
    for (int i = 0; i < n; ++i) {
        const float v = data[i];
        if (v < low) low = v;
        if (v > high) high = v;
    }
}

// Moves a column's [index, count) one place up, from the last block down, carrying each block's
// last value into the first place of the block above. The block that `count` falls in exists.
template <typename Column>
void ShiftColumn(int index, int count, Column column) {
    constexpr int kShift = tRecord::kBlockShift;
    constexpr int kMask = tRecord::kBlockSamples - 1;
    const int first = index >> kShift;
    for (int b = count >> kShift; b >= first; --b) {
        auto* data = column(b);
        const int from = b == first ? index & kMask : 0;
        const int to = b == count >> kShift ? count & kMask : kMask;
        std::memmove(data + from + 1, data + from, size_t(to - from) * sizeof *data);
        if (b > first) data[0] = column(b - 1)[kMask];
    }
}
}  // namespace

tRecord::tRecord() = default;

tRecord::~tRecord() = default;

int tRecord::Append(const tSample& sample) {
    float raw[kChannelCount];
    for (int k = 0; k < kChannelCount; ++k) raw[k] = RawValueOf(k, sample.value[k]);
    return Add(sample.time, sample.deviceTime, raw);
}

void tRecord::Append(double time, const double (&values)[kChannelCount]) {
    float raw[kChannelCount];
    for (int k = 0; k < kChannelCount; ++k) raw[k] = RawValueOf(k, values[k]);
    Add(time, static_cast<float>(time), raw);
}

int tRecord::Add(double time, float device, const float (&raw)[kChannelCount]) {
    if (size_t(count_) >> kBlockShift == blocks_.size()) Grow();
    int index = count_;
    // Written as "not older" so that a NaN on either side appends.
    if (count_ > 0 && time < Time(count_ - 1)) {
        index = UpperBound(time);
        ShiftUp(index);
        ++version_;
        const size_t run = size_t(index / kSummarySamples);
        for (auto& summaries : summaries_)
            if (summaries.size() > run) summaries.resize(run);
    }
    tBlock& block = BlockOf(index);
    const int at = Offset(index);
    block.time[at] = time;
    block.device[at] = device;
    for (int k = 0; k < kChannelCount; ++k) block.raw[k][at] = raw[k];
    ++count_;
    return index;
}

void tRecord::Grow() {
    // Indices are ints; a record beyond them is refused as one beyond memory is.
    if (count_ > INT_MAX - kBlockSamples) throw std::bad_alloc();
    // Left uninitialised: a page of the block costs memory only once a sample reaches it.
    blocks_.emplace_back(new tBlock);
}

void tRecord::ShiftUp(int index) {
    ShiftColumn(index, count_, [this](int b) { return blocks_[size_t(b)]->time; });
    ShiftColumn(index, count_, [this](int b) { return blocks_[size_t(b)]->device; });
    for (int k = 0; k < kChannelCount; ++k)
        ShiftColumn(index, count_, [this, k](int b) { return blocks_[size_t(b)]->raw[k]; });
}

void tRecord::ReadValues(int channel, int first, int count, double* out) const {
    while (count > 0) {
        const float* raw = BlockOf(first).raw[channel] + Offset(first);
        const int n = std::min(count, kBlockSamples - Offset(first));
        for (int i = 0; i < n; ++i) out[i] = ScaleRawValue(channel, raw[i]);
        out += n;
        first += n;
        count -= n;
    }
}

void tRecord::Clear() {
    std::vector<std::unique_ptr<tBlock>>().swap(blocks_);
    count_ = 0;
    ++version_;
    for (auto& summaries : summaries_) std::vector<std::pair<float, float>>().swap(summaries);
    std::vector<tGap>().swap(gaps_);
    std::vector<double>().swap(restarts_);
    eventMarks_.Clear();
    for (tMarkSet& marks : exportMarks_) marks.Clear();
}

void tRecord::Swap(tRecord& other) noexcept {
    blocks_.swap(other.blocks_);
    std::swap(count_, other.count_);
    // Each keeps its own count of changes, so that neither goes back to a number a reader of
    // it may have seen.
    ++version_;
    ++other.version_;
    for (int k = 0; k < kChannelCount; ++k) {
        summaries_[k].swap(other.summaries_[k]);
        std::swap(exportMarks_[k], other.exportMarks_[k]);
    }
    gaps_.swap(other.gaps_);
    restarts_.swap(other.restarts_);
    std::swap(eventMarks_, other.eventMarks_);
}

void tRecord::DropBefore(int index) {
    index = std::clamp(index, 0, count_);
    if (index == 0) return;
    const int kept = count_ - index;
    // Block by block: each piece moves within one source and one destination block.
    for (int to = 0, from = index; from < count_;) {
        const int n = std::min({kBlockSamples - Offset(to), kBlockSamples - Offset(from), count_ - from});
        tBlock& dst = BlockOf(to);
        const tBlock& src = BlockOf(from);
        std::memmove(dst.time + Offset(to), src.time + Offset(from), size_t(n) * sizeof(double));
        std::memmove(dst.device + Offset(to), src.device + Offset(from), size_t(n) * sizeof(float));
        for (int k = 0; k < kChannelCount; ++k)
            std::memmove(dst.raw[k] + Offset(to), src.raw[k] + Offset(from), size_t(n) * sizeof(float));
        to += n;
        from += n;
    }
    count_ = kept;
    blocks_.resize((size_t(kept) + kBlockSamples - 1) >> kBlockShift);
    ++version_;
    for (auto& summaries : summaries_) summaries.clear();
    for (tMarkSet& marks : exportMarks_) marks.Clear();
    const double first = count_ > 0 ? Time(0) : std::numeric_limits<double>::infinity();
    gaps_.erase(std::remove_if(gaps_.begin(), gaps_.end(), [first](const tGap& g) { return g.to < first; }),
                gaps_.end());
    restarts_.erase(std::remove_if(restarts_.begin(), restarts_.end(), [first](double at) { return at < first; }),
                    restarts_.end());
    tEventMarks marks;
    for (const tEventMark& mark : eventMarks_.All())
        if (!(mark.at < first)) marks.Restore(mark);
    eventMarks_ = std::move(marks);
}

void tRecord::ShiftTimes(double by) {
    for (int i = 0; i < count_;) {
        const int n = std::min(kBlockSamples - Offset(i), count_ - i);
        double* time = BlockOf(i).time + Offset(i);
        for (int j = 0; j < n; ++j) time[j] += by;
        i += n;
    }
    ++version_;
    for (tGap& gap : gaps_) {
        gap.from += by;
        gap.to += by;
    }
    for (double& at : restarts_) at += by;
    tEventMarks marks;
    for (tEventMark mark : eventMarks_.All()) {
        mark.at += by;
        marks.Restore(mark);
    }
    eventMarks_ = std::move(marks);
}

int tRecord::LowerBound(double time) const {
    int from = 0, to = count_;
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (Time(mid) < time)
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

int tRecord::UpperBound(double time) const {
    int from = 0, to = count_;
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (!(time < Time(mid)))
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

const std::pair<float, float>* tRecord::Summaries(int channel, int runs) const {
    std::vector<std::pair<float, float>>& summaries = summaries_[channel];
    while (summaries.size() < size_t(runs)) {
        const int first = int(summaries.size()) * kSummarySamples;
        std::pair<float, float> run(kNoLow, kNoHigh);
        // A run never crosses a block: the blocks hold whole runs.
        Widen(BlockOf(first).raw[channel] + Offset(first), kSummarySamples, run.first, run.second);
        summaries.push_back(run);
    }
    return summaries.data();
}

std::pair<double, double> tRecord::ValueRange(int channel, int from, int to) const {
    from = std::max(from, 0);
    to = std::min(to, count_);
    float low = kNoLow, high = kNoHigh;
    const auto scan = [&](int a, int b) {
        while (a < b) {
            const int n = std::min(b - a, kBlockSamples - Offset(a));
            Widen(BlockOf(a).raw[channel] + Offset(a), n, low, high);
            a += n;
        }
    };
    const int firstRun = (from + kSummarySamples - 1) / kSummarySamples;
    const int endRun = to / kSummarySamples;
    if (endRun - firstRun < 2) {
        scan(from, to);
    } else {
        const std::pair<float, float>* runs = Summaries(channel, endRun);
        scan(from, firstRun * kSummarySamples);
        for (int r = firstRun; r < endRun; ++r) {
            low = std::min(low, runs[r].first);
            high = std::max(high, runs[r].second);
        }
        scan(endRun * kSummarySamples, to);
    }
    if (low > high) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        return {none, none};
    }
    // The scales are positive: the order of the raw values is the order of the values.
    return {Scale(channel, low), Scale(channel, high)};
}

bool tRecord::HasExportMarks() const {
    for (const tMarkSet& marks : exportMarks_)
        if (marks.AnyBelow(count_)) return true;
    return false;
}

qint64 tRecord::CapacityBytes() const {
    qint64 bytes = qint64(blocks_.size()) * qint64(sizeof(tBlock)) +
                   qint64(blocks_.capacity()) * qint64(sizeof(blocks_[0]));
    for (const auto& summaries : summaries_)
        bytes += qint64(summaries.capacity()) * qint64(sizeof(summaries[0]));
    return bytes;
}
