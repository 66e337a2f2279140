// The tools on a span of an hour at 100 samples a second (360,000 samples): the fits and the
// spectrum the window computes when the user asks for them over such a span.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analysis/fit.h"
#include "analysis/span_tools.h"
#include "analysis/spectrum.h"

namespace {

constexpr int kHourAt100Hz = 3600 * 100;
constexpr double kPi = 3.14159265358979323846;

// A pendulum swinging at 0.5 Hz with the ball's jitter in its intervals and some noise, ringing
// down with the given decay (0: a steady swing).
tSeries SwingingHour(double decay) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    std::normal_distribution<double> noise(0, 0.05);
    tSeries s;
    s.Reserve(kHourAt100Hz);
    for (int i = 0; i < kHourAt100Hz; ++i) {
        const double t = i * 0.01 + jitter(rng);
        const double envelope = decay > 0 ? std::exp(-t / decay) : 1;
        s.Add(t, 2 * envelope * std::sin(2 * kPi * 0.5 * t + 0.3) + 0.1 + noise(rng));
    }
    return s;
}

const tSeries& RingingHour() {
    static const tSeries series = SwingingHour(1200);
    return series;
}

const tSeries& SteadyHour() {
    static const tSeries series = SwingingHour(0);
    return series;
}

void FitOfAnHour(benchmark::State& state, tFitKind kind, const tSeries& s) {
    for (auto _ : state) {
        const tFitResult r = Fit(kind, s, QStringLiteral("°"));
        if (!r.Ok()) state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(r);
    }
}

void BM_DampedSineFitOfAnHour(benchmark::State& state) {
    FitOfAnHour(state, tFitKind::DampedSine, RingingHour());
}
BENCHMARK(BM_DampedSineFitOfAnHour)->Unit(benchmark::kMillisecond);

void BM_SineFitOfAnHour(benchmark::State& state) {
    FitOfAnHour(state, tFitKind::Sine, SteadyHour());
}
BENCHMARK(BM_SineFitOfAnHour)->Unit(benchmark::kMillisecond);

// The curve does not match the data (the swing rings down to a twentieth over the hour): the
// solver converges only linearly.
void BM_SineFitOfARingingHour(benchmark::State& state) {
    FitOfAnHour(state, tFitKind::Sine, RingingHour());
}
BENCHMARK(BM_SineFitOfARingingHour)->Unit(benchmark::kMillisecond);

void BM_ExponentialFitOfAnHour(benchmark::State& state) {
    static const tSeries spinDown = [] {
        std::mt19937 rng(8);
        std::normal_distribution<double> noise(0, 0.5);
        tSeries s;
        s.Reserve(kHourAt100Hz);
        for (int i = 0; i < kHourAt100Hz; ++i)
            s.Add(i * 0.01, 300 * std::exp(-i * 0.01 / 900) + 5 + noise(rng));
        return s;
    }();
    FitOfAnHour(state, tFitKind::Exponential, spinDown);
}
BENCHMARK(BM_ExponentialFitOfAnHour)->Unit(benchmark::kMillisecond);

void BM_QuadraticFitOfAnHour(benchmark::State& state) {
    FitOfAnHour(state, tFitKind::Quadratic, RingingHour());
}
BENCHMARK(BM_QuadraticFitOfAnHour)->Unit(benchmark::kMillisecond);

void BM_SpectrumOfAnHour(benchmark::State& state) {
    const tSeries& s = RingingHour();
    for (auto _ : state) benchmark::DoNotOptimize(AmplitudeSpectrum(s));
}
BENCHMARK(BM_SpectrumOfAnHour)->Unit(benchmark::kMillisecond);

void BM_IntegralOfAnHour(benchmark::State& state) {
    const tSeries& s = RingingHour();
    for (auto _ : state) benchmark::DoNotOptimize(Integral(s));
}
BENCHMARK(BM_IntegralOfAnHour)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
