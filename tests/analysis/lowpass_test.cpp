#include "analysis/lowpass.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 100;

std::vector<double> Sine(double frequency, int n) {
    std::vector<double> x(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) x[size_t(i)] = std::sin(2 * kPi * frequency * i / kRate);
    return x;
}

// The largest difference from the input over the middle half, away from the edges.
double MiddleError(const std::vector<double>& out, const std::vector<double>& in) {
    double worst = 0;
    for (size_t i = in.size() / 4; i < in.size() * 3 / 4; ++i)
        worst = std::max(worst, std::fabs(out[i] - in[i]));
    return worst;
}
}  // namespace

// The lag itself (causal against zero-phase) is tested where the channels choose between them.
TEST(Lowpass, KeepsWhatIsWellBelowTheCutOffAndTakesWhatIsWellAbove) {
    const tLowpass filter(5, kRate);
    std::vector<double> slow = Sine(1, 1000), fast = Sine(30, 1000);
    const std::vector<double> in = slow;
    filter.FilterZeroPhase(slow);
    filter.FilterZeroPhase(fast);
    EXPECT_LT(MiddleError(slow, in), 0.01);
    EXPECT_LT(MiddleError(fast, std::vector<double>(fast.size(), 0.0)), 0.01);
}

TEST(Lowpass, StartsFromTheFirstValueAndPassesGapsOver) {
    tLowpass filter(2, kRate);
    for (int i = 0; i < 50; ++i) EXPECT_NEAR(filter.Step(-7.25), -7.25, 1e-12);

    std::vector<double> withGap = Sine(3, 200);
    std::vector<double> without = withGap;
    without.erase(without.begin() + 100);
    withGap[100] = std::nan("");
    tLowpass a(4, kRate), b(4, kRate);
    for (size_t i = 0, j = 0; i < withGap.size(); ++i) {
        const double y = a.Step(withGap[i]);
        if (i == 100) {
            EXPECT_TRUE(std::isnan(y));
            continue;
        }
        EXPECT_EQ(y, b.Step(without[j++])) << i;
    }
}

TEST(Lowpass, PassesThroughAtOrAboveNyquistOrWithoutARate) {
    for (const tLowpass& filter : {tLowpass(50, kRate), tLowpass(80, kRate), tLowpass(5, 0)}) {
        EXPECT_TRUE(filter.PassesThrough());
        std::vector<double> x = Sine(7, 100);
        const std::vector<double> before = x;
        filter.FilterZeroPhase(x);
        EXPECT_EQ(x, before);
    }
    EXPECT_FALSE(tLowpass(49.9, kRate).PassesThrough());
}

TEST(Lowpass, TheRateComesFromTheMedianInterval) {
    EXPECT_DOUBLE_EQ(SampleRateOf({0.01, 0.01, 0.5, 0.01, -1, std::nan(""), 0.012}), 100);
    EXPECT_EQ(SampleRateOf({0, -0.01}), 0);
    EXPECT_EQ(SampleRateOf({}), 0);
}
