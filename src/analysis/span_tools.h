#pragma once

#include <optional>

#include "analysis/series.h"

// The area under the series over its span (trapezoids), in the data's unit times seconds.
// None for fewer than two samples.
std::optional<double> Integral(const tSeries& data);

// The tangent at a point of a curve: its time, the value the local fit gives there, and the
// slope (the data's unit per second).
struct tTangent {
    double time = 0;
    double value = 0;
    double slope = 0;
};

// The tangent at the sample nearest to `time`, from a quadratic fitted to the samples around it
// (a few on each side), so that the noise of one sample does not tip it. `data` holds at least
// those samples. None with fewer than three samples.
std::optional<tTangent> TangentAt(const tSeries& data, double time);
