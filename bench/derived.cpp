// The derived channels while measuring, against the drain they ride on: a chunk of 8 sample
// lines decoded and appended to the record, with and without the nine built-in derived
// channels following it (Update per chunk, as the window calls it per drain tick). Both are
// timed in the same loop, in turns, so that the share below is one run's own comparison.
// Also, for scale, computing everything anew over an hour's record, as review does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/derived_channels.h"
#include "model/record.h"
#include "model/sample_decoder.h"

namespace {
constexpr int kLinesPerChunk = 8;
constexpr int kChunks = 2500;
constexpr int kTurn = 250;  // chunks per turn of each side
// A record is started again at this size, as a new measurement would be.
constexpr int kRecordLimit = 1 << 18;

// Lines as the ball writes them, at 100 samples a second, cut into chunks of 8.
const std::vector<std::string>& Chunks() {
    static const std::vector<std::string> chunks = [] {
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> raw(-32768, 32767);
        std::uniform_real_distribution<double> angle(-180000, 180000);
        std::vector<std::string> out(kChunks);
        char text[256];
        for (int i = 0; i < kChunks * kLinesPerChunk; ++i) {
            std::snprintf(
                text, sizeof text,
                "ax:%d\tay:%d\taz:%d\tgx:%d\tgy:%d\tgz:%d\tr:%.3f\tp:%.3f\ty:%.3f\ttt:%d\tb:%d\r\n",
                raw(rng), raw(rng), raw(rng), raw(rng), raw(rng), raw(rng), angle(rng), angle(rng),
                angle(rng), i * 10, 87);
            out[size_t(i / kLinesPerChunk)] += text;
        }
        return out;
    }();
    return chunks;
}

// One measurement's drain: the decoder and the record, and the derived channels if any.
struct tDrain {
    tSampleDecoder decoder;
    tRecord record;
    tDerivedChannels derived{record};

    explicit tDrain(bool withDerived) {
        derived.SetLive(true);
        if (withDerived) derived.SetDefinitions(tDerivedChannels::BuiltIns());
    }

    // Decodes and appends chunks [first, first + count); returns the seconds taken.
    double Run(int first, int count, bool withDerived) {
        const auto start = std::chrono::steady_clock::now();
        for (int c = first; c < first + count; ++c) {
            if (record.Count() >= kRecordLimit) {
                record.Clear();
                decoder.ResetZeroRef();
            }
            const std::string& chunk = Chunks()[size_t(c)];
            const tChunkResult result =
                decoder.DecodeChunk(chunk.data(), int(chunk.size()), record.Count());
            for (const tSample& sample : result.samples) {
                // The ball's clock places the samples one after the other; every pass over the
                // chunks goes on from the last.
                tSample placed = sample;
                placed.time = float(record.Count() * 0.01);
                record.Append(placed);
            }
            if (withDerived) derived.Update();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void DerivedShareOfTheDrain(benchmark::State& state) {
    tDrain plain(false), derived(true);
    double plainSeconds = 0, derivedSeconds = 0;
    long chunks = 0;
    for (auto _ : state) {
        for (int first = 0; first < kChunks; first += kTurn) {
            plainSeconds += plain.Run(first, kTurn, false);
            derivedSeconds += derived.Run(first, kTurn, true);
        }
        chunks += kChunks;
    }
    state.counters["drain_ns_per_chunk"] = plainSeconds / double(chunks) * 1e9;
    state.counters["with_derived_ns_per_chunk"] = derivedSeconds / double(chunks) * 1e9;
    state.counters["added_percent"] = (derivedSeconds - plainSeconds) / plainSeconds * 100;
}
BENCHMARK(DerivedShareOfTheDrain)->Unit(benchmark::kMillisecond)->MinTime(2);

// Everything anew over an hour at 100 samples a second: the nine built-ins, a smoothed copy
// (zero-phase) and a formula.
void RecomputeAnHour(benchmark::State& state) {
    static tRecord record;
    if (record.IsEmpty()) {
        tDrain drain(false);
        for (int pass = 0; record.Count() < 360000; ++pass)
            for (const std::string& chunk : Chunks())
                for (const tSample& s :
                     drain.decoder.DecodeChunk(chunk.data(), int(chunk.size()), 0).samples) {
                    tSample at = s;
                    at.time = at.deviceTime = float(record.Count() * 0.01);
                    record.Append(at);
                }
    }
    tDerivedChannels derived(record);
    QVector<tDerivedDef> defs = tDerivedChannels::BuiltIns();
    tDerivedDef smoothed, formula;
    smoothed.kind = tDerivedDef::Smoothed;
    smoothed.name = QStringLiteral("axs");
    smoothed.source = QStringLiteral("ax");
    smoothed.cutoff = 5;
    formula.kind = tDerivedDef::Formula;
    formula.name = QStringLiteral("axy");
    formula.formula = QStringLiteral("sqrt(ax^2 + ay^2)");
    defs << smoothed << formula;
    derived.SetDefinitions(defs);
    for (auto _ : state) {
        derived.SetOrigin(derived.Record().Count() / 2);
        derived.Update();
        derived.SetOrigin(-1);
        derived.Update();
    }
    state.SetItemsProcessed(state.iterations() * 2 * record.Count());
}
BENCHMARK(RecomputeAnHour)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
