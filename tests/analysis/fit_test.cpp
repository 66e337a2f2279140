#include "analysis/fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/generated_signal.h"

namespace {

double Se(const tFitResult& r, const QString& name) {
    for (const tFitParameter& p : r.params)
        if (p.name == name) return p.se;
    return NAN;
}

}  // namespace

// An hour into a record, t² is thousands of times t: the coefficients must still come out on the
// record's own axis, as a drop or a slope is read there.
TEST(Fit, LineAndQuadraticAnHourIntoARecord) {
    const tSeries line =
        Generate(3600, 3610, 0.05, 1, [](double t) { return 0.75 * (t - 3600) - 3; });
    const tFitResult l = Fit(tFitKind::Line, line, QStringLiteral("m/s²"));
    ASSERT_TRUE(l.Ok());
    EXPECT_LT(RelativeError(l.Value("slope"), 0.75), 0.02);
    EXPECT_NEAR(l.Value("intercept"), -3 - 0.75 * 3600, 4 * Se(l, "intercept"));
    EXPECT_NEAR(l.Evaluate(3605), 0.75 * 5 - 3, 0.02);
    EXPECT_EQ(l.params[0].unit, QStringLiteral("m/s³"));
    EXPECT_EQ(l.params[1].unit, QStringLiteral("m/s²"));

    const auto drop = [](double t) { return -4.905 * (t - 3600) * (t - 3600) + 2 * t; };
    const tSeries fall = Generate(3600, 3601.5, 0.02, 2, drop);
    const tFitResult q = Fit(tFitKind::Quadratic, fall, QStringLiteral("m"));
    ASSERT_TRUE(q.Ok());
    EXPECT_LT(RelativeError(q.Value("a"), -4.905), 0.02);
    EXPECT_NEAR(q.Value("b"), 2 + 2 * 4.905 * 3600, 4 * Se(q, "b"));
    EXPECT_NEAR(q.Evaluate(3601), drop(3601), 0.02);
    EXPECT_GT(q.r2, 0.99);
    EXPECT_EQ(q.params[0].unit, QStringLiteral("m/s²"));
    EXPECT_EQ(q.params[1].unit, QStringLiteral("m/s"));
}

TEST(Fit, SineGivesPeriodAmplitudeAndPhaseOfANoisyPendulum) {
    const auto swing = [](double t) {
        return 2.0 * std::sin(2 * kTestPi * 0.8 * (t - 5) + 1) + 0.3;
    };
    const tFitResult r = Fit(tFitKind::Sine, Generate(5, 25, 0.4, 3, swing), QStringLiteral("°"));
    ASSERT_TRUE(r.Ok());
    EXPECT_LT(RelativeError(r.Value("period"), 1.25), 0.003);
    EXPECT_LT(RelativeError(r.Value("amplitude"), 2.0), 0.03);
    EXPECT_NEAR(r.Value("phase"), 1 + 2 * kTestPi * 0.8 * (r.t0 - 5), 0.05);
    EXPECT_NEAR(r.Value("offset"), 0.3, 0.05);
    EXPECT_EQ(r.params[1].unit, QStringLiteral("Hz"));
    EXPECT_EQ(r.params[3].unit, QStringLiteral("rad"));

    // Clean, starting on a falling zero crossing: a phase of π, the amplitude kept positive.
    const tFitResult clean =
        Fit(tFitKind::Sine,
            Generate(0, 10, 0, 4, [](double t) { return -std::sin(2 * kTestPi * 1.7 * t); }),
            QStringLiteral("°"));
    ASSERT_TRUE(clean.Ok());
    EXPECT_GT(clean.r2, 0.99);
    EXPECT_NEAR(std::cos(clean.Value("phase") - 2 * kTestPi * 1.7 * clean.t0), -1, 1e-6);
    EXPECT_GT(clean.Value("phase"), -kTestPi);
    EXPECT_LE(clean.Value("phase"), kTestPi);
    EXPECT_GT(clean.Value("amplitude"), 0);
    EXPECT_NEAR(clean.Evaluate(3.3), -std::sin(2 * kTestPi * 1.7 * 3.3), 1e-3);
}

TEST(Fit, DampedSineAndExponentialGiveTheirDecay) {
    const auto ring = [](double t) {
        return 3.0 * std::exp(-(t - 2) / 6) * std::sin(2 * kTestPi * 1.3 * (t - 2) - 2) - 0.5;
    };
    const tFitResult d =
        Fit(tFitKind::DampedSine, Generate(2, 22, 0.15, 5, ring), QStringLiteral("m/s²"));
    ASSERT_TRUE(d.Ok());
    EXPECT_LT(RelativeError(d.Value("period"), 1 / 1.3), 0.003);
    EXPECT_LT(RelativeError(d.Value("decay"), 6.0), 0.03);
    EXPECT_LT(RelativeError(d.Value("amplitude"), 3.0), 0.03);
    EXPECT_EQ(d.params[4].name, QStringLiteral("decay"));
    EXPECT_EQ(d.params[4].unit, QStringLiteral("s"));

    // A spin-down: the rate falls to a rest value.
    const auto spin = [](double t) { return 300 * std::exp(-t / 4) + 5; };
    const tFitResult e =
        Fit(tFitKind::Exponential, Generate(0, 15, 2, 6, spin), QStringLiteral("°/s"));
    ASSERT_TRUE(e.Ok());
    EXPECT_LT(RelativeError(e.Value("decay"), 4.0), 0.03);
    EXPECT_LT(RelativeError(e.Value("amplitude"), 300.0), 0.03);
    EXPECT_NEAR(e.Value("offset"), 5, 1);

    // A growing one is reported as it is: a negative decay.
    const tFitResult g =
        Fit(tFitKind::Exponential,
            Generate(0, 3, 0.01, 7, [](double t) { return std::exp(t / 2); }), QStringLiteral("m"));
    ASSERT_TRUE(g.Ok());
    EXPECT_LT(RelativeError(g.Value("decay"), -2.0), 0.03);
}

// About 68 % of estimates lie within one standard error of the truth, if the errors are honest.
TEST(Fit, StandardErrorsCoverTheTruthAsOftenAsTheyShould) {
    constexpr int kRuns = 200;
    int frequency = 0, amplitude = 0, decay = 0, slope = 0;
    for (int run = 0; run < kRuns; ++run) {
        const unsigned seed = 1000 + unsigned(run);
        const tFitResult s =
            Fit(tFitKind::Sine,
                Generate(0, 4, 0.5, seed,
                         [](double t) { return 1.0 * std::sin(2 * kTestPi * 2.1 * t + 0.4); }),
                {});
        const tFitResult d = Fit(
            tFitKind::DampedSine,
            Generate(
                0, 6, 0.3, seed,
                [](double t) { return 2.0 * std::exp(-t / 3) * std::sin(2 * kTestPi * 1.1 * t); }),
            {});
        const tFitResult l =
            Fit(tFitKind::Line, Generate(0, 2, 0.5, seed, [](double t) { return 1.5 * t; }), {});
        ASSERT_TRUE(s.Ok() && d.Ok() && l.Ok()) << run;
        frequency += std::abs(s.Value("frequency") - 2.1) <= Se(s, "frequency");
        amplitude += std::abs(s.Value("amplitude") - 1.0) <= Se(s, "amplitude");
        decay += std::abs(d.Value("decay") - 3.0) <= Se(d, "decay");
        slope += std::abs(l.Value("slope") - 1.5) <= Se(l, "slope");
    }
    for (int within : {frequency, amplitude, decay, slope}) {
        EXPECT_GE(within, 0.60 * kRuns);
        EXPECT_LE(within, 0.76 * kRuns);
    }
}

TEST(Fit, RefusesWhatTheDataCannotTell) {
    const auto sine = [](double t) { return std::sin(2 * kTestPi * t); };
    EXPECT_EQ(Fit(tFitKind::Line, Generate(0, 0.015, 0, 1, sine), {}).status,
              tFitResult::TooFewSamples);  // two samples
    EXPECT_EQ(Fit(tFitKind::Sine, Generate(0, 1, 0, 1, sine, 0.15), {}).status,
              tFitResult::TooFewSamples);  // seven samples
    // Half a period: no telling its frequency from its amplitude.
    EXPECT_EQ(Fit(tFitKind::Sine, Generate(0, 0.5, 0.01, 1, sine), {}).status,
              tFitResult::TooFewSamples);

    const tSeries flat = Generate(0, 5, 0, 1, [](double) { return 9.81; });
    for (tFitKind kind : {tFitKind::Sine, tFitKind::DampedSine, tFitKind::Exponential})
        EXPECT_EQ(Fit(kind, flat, {}).status, tFitResult::NoConvergence) << FitKindName(kind).toStdString();
    tSeries sameTime;
    for (int i = 0; i < 5; ++i) sameTime.Add(1, i);
    EXPECT_EQ(Fit(tFitKind::Line, sameTime, {}).status, tFitResult::NoConvergence);

    // Pure noise holds no sine worth the name, whatever its highest peak.
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const tFitResult r =
            Fit(tFitKind::Sine, Generate(0, 10, 1, seed, [](double) { return 0; }), {});
        EXPECT_EQ(r.status, tFitResult::NoConvergence) << seed;
        EXPECT_TRUE(r.params.isEmpty());
        EXPECT_TRUE(std::isnan(r.Evaluate(1)));
    }
}

TEST(Fit, KindNamesRoundTrip) {
    for (tFitKind kind : kFitKinds) EXPECT_EQ(FitKindFromName(FitKindName(kind)), kind);
    EXPECT_EQ(FitKindFromName(QStringLiteral("Damped-Sine")), tFitKind::DampedSine);
    EXPECT_FALSE(FitKindFromName(QStringLiteral("cubic")));
}
