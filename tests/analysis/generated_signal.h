#pragma once
// Signals as the ball records them: about 100 samples a second with some jitter in the
// intervals, with Gaussian noise of a fixed seed, so that every run sees the same numbers.

#include <cmath>
#include <functional>
#include <random>

#include "analysis/series.h"

constexpr double kTestPi = 3.14159265358979323846;

inline tSeries Generate(double from, double to, double noise, unsigned seed,
                        const std::function<double(double)>& f, double interval = 0.01) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.2 * interval, 0.2 * interval);
    std::normal_distribution<double> gauss(0, 1);
    tSeries s;
    for (double t = from; t <= to; t += interval) {
        const double at = t + jitter(rng);
        s.Add(at, f(at) + noise * gauss(rng));
    }
    return s;
}

inline double RelativeError(double value, double truth) {
    return std::abs(value - truth) / std::abs(truth);
}
