#pragma once

#include <cmath>
#include <vector>

// One channel's samples over a span, in time order, as the analysis tools read them. A value that
// is no number (a formula that divided by zero, a filter before its first sample) is a gap and
// no sample of the series, so no tool has to look out for one.
struct tSeries {
    std::vector<double> t;
    std::vector<double> y;

    int Count() const { return static_cast<int>(t.size()); }
    bool Empty() const { return t.empty(); }
    void Reserve(int samples) {
        t.reserve(static_cast<size_t>(samples));
        y.reserve(static_cast<size_t>(samples));
    }
    void Add(double time, double value) {
        if (!std::isfinite(time) || !std::isfinite(value)) return;
        t.push_back(time);
        y.push_back(value);
    }
};
