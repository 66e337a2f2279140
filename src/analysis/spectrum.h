#pragma once

#include <vector>

#include "analysis/series.h"

// The amplitude spectrum of a span: a Hann window, and the mean as the window weighs it removed
// (so 0 Hz shows nothing); the samples put on an even time grid first (the ball's intervals vary
// a little, and a gap would shift every phase). A sine of amplitude A shows a peak of about A.
// The resolution is one over the span's duration.
struct tSpectrum {
    bool ok = false;  // false for fewer than four samples, or a span that takes no time
    double resolution = 0;
    std::vector<double> frequency;  // from 0 Hz, in steps of the resolution
    std::vector<double> amplitude;
    // The highest peak above 0 Hz, its frequency refined between the bins.
    double peakFrequency = 0;
    double peakAmplitude = 0;
};

tSpectrum AmplitudeSpectrum(const tSeries& data);
