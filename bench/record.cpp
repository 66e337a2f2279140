// The record of ten hours at the ball's rate (3.6 M samples): appending, its memory per sample,
// and the reads a chart of all of it makes.
#include "model/record.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "model/sample_decoder.h"

namespace {
constexpr int kTenHours = 3600000;

// Samples as the decoder gives them: raw fields in whole units, angles in millidegrees.
const std::vector<tSample>& Samples() {
    static const std::vector<tSample> samples = [] {
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> raw(-32768, 32767);
        std::vector<tSample> out(4096);
        for (size_t i = 0; i < out.size(); ++i)
            for (int k = 0; k < kChannelCount; ++k)
                out[i].value[k] = ScaleRawValue(k, float(k < 6 ? raw(rng) : raw(rng) * 5));
        return out;
    }();
    return samples;
}

void Fill(tRecord& record, int count) {
    const std::vector<tSample>& samples = Samples();
    for (int i = 0; i < count; ++i) {
        tSample s = samples[size_t(i) % samples.size()];
        s.time = s.deviceTime = float(i * 0.01);
        record.Append(s);
    }
}

// Items are samples appended; bytes_per_sample is what the record holds for them.
void AppendTenHours(benchmark::State& state) {
    tRecord record;
    for (auto _ : state) {
        record.Clear();
        Fill(record, kTenHours);
        benchmark::DoNotOptimize(record.Count());
    }
    state.SetItemsProcessed(state.iterations() * kTenHours);
    state.counters["bytes_per_sample"] = double(record.CapacityBytes()) / record.Count();
}
BENCHMARK(AppendTenHours)->Unit(benchmark::kMillisecond);

// The extent of one channel over the whole record, from kept summaries, and over a page's
// column of 1,000 samples anywhere in it.
void ValueRangeOfTenHours(benchmark::State& state) {
    static tRecord record;
    if (record.IsEmpty()) Fill(record, kTenHours);
    record.ValueRange(0, 0, record.Count());  // the summaries, once
    int from = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.ValueRange(0, 0, record.Count()));
        benchmark::DoNotOptimize(record.ValueRange(4, from, from + 1000));
        from = (from + 7919) % (kTenHours - 1000);
    }
}
BENCHMARK(ValueRangeOfTenHours)->Unit(benchmark::kMicrosecond);

// Reading a channel's values block by block, as the export does: values per second.
void ReadValuesOfTenHours(benchmark::State& state) {
    static tRecord record;
    if (record.IsEmpty()) Fill(record, kTenHours);
    std::vector<double> block(4096);
    for (auto _ : state) {
        double sum = 0;
        for (int first = 0; first < record.Count(); first += int(block.size())) {
            const int n = std::min(int(block.size()), record.Count() - first);
            record.ReadValues(7, first, n, block.data());
            sum += block[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTenHours);
}
BENCHMARK(ReadValuesOfTenHours)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
