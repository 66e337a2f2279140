#include "analysis/spectrum.h"

#include <gtest/gtest.h>

#include "analysis/generated_signal.h"

TEST(Spectrum, ASineBetweenBinsShowsItsFrequencyAndAmplitude) {
    for (double f : {0.73, 3.37, 3.5}) {
        const tSpectrum s = AmplitudeSpectrum(Generate(
            0, 10, 0, 1, [f](double t) { return 1.5 * std::sin(2 * kTestPi * f * t) + 4; }));
        ASSERT_TRUE(s.ok);
        const double duration = 10;
        EXPECT_NEAR(s.resolution, 1 / duration, 1e-3);
        EXPECT_NEAR(s.peakFrequency, f, 0.05 * s.resolution) << f;
        EXPECT_NEAR(s.peakAmplitude, 1.5, 0.02 * 1.5) << f;
        EXPECT_EQ(s.frequency.size(), s.amplitude.size());
        EXPECT_DOUBLE_EQ(s.frequency[3], 3 * s.resolution);
        EXPECT_LT(s.amplitude[0], 1e-9);  // the mean removed
    }
}

// A gap in the samples must not shift the phases after it: the grid keeps the real time.
TEST(Spectrum, UnevenSamplesAndAGapKeepThePeak) {
    const auto swing = [](double t) { return 0.8 * std::sin(2 * kTestPi * 0.9 * t); };
    tSeries before = Generate(0, 9, 0.05, 2, swing);
    const tSeries after = Generate(9.4, 30, 0.05, 3, swing);
    for (int i = 0; i < after.Count(); ++i) before.Add(after.t[size_t(i)], after.y[size_t(i)]);
    const tSpectrum s = AmplitudeSpectrum(before);
    ASSERT_TRUE(s.ok);
    EXPECT_NEAR(s.resolution, 1 / (before.t.back() - before.t.front()), 1e-9);
    EXPECT_NEAR(s.peakFrequency, 0.9, 0.1 * s.resolution);
    EXPECT_NEAR(s.peakAmplitude, 0.8, 0.05 * 0.8);
}

TEST(Spectrum, NeedsFourSamplesOverSomeTime) {
    tSeries s;
    for (int i = 0; i < 3; ++i) s.Add(i * 0.01, i);
    EXPECT_FALSE(AmplitudeSpectrum(s).ok);
    s.Add(0.03, 1);
    EXPECT_TRUE(AmplitudeSpectrum(s).ok);
    tSeries still;
    for (int i = 0; i < 10; ++i) still.Add(5, i);
    EXPECT_FALSE(AmplitudeSpectrum(still).ok);
}
