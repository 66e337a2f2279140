#include "analysis/span_tools.h"

#include <gtest/gtest.h>

#include "analysis/generated_signal.h"
#include "analysis/units.h"

TEST(SpanTools, IntegralOverUnevenNoisySamples) {
    const tSeries s = Generate(0, 10, 0.1, 1, [](double t) { return 3 + std::cos(t); });
    const double exact =
        3 * (s.t.back() - s.t.front()) + std::sin(s.t.back()) - std::sin(s.t.front());
    const auto integral = Integral(s);
    ASSERT_TRUE(integral);
    EXPECT_LT(RelativeError(*integral, exact), 0.02);

    tSeries one;
    one.Add(1, 2);
    EXPECT_FALSE(Integral(one));
    one.Add(3, 4);
    EXPECT_DOUBLE_EQ(*Integral(one), 6);
}

TEST(SpanTools, TangentOfAParabolaInsideAndAtTheEnds) {
    const auto parabola = [](double t) { return 2 * t * t - 3 * t + 1; };
    const tSeries clean = Generate(0, 2, 0, 1, parabola);
    for (double at : {-1.0, 0.0, 1.234, 2.0, 5.0}) {
        const auto tangent = TangentAt(clean, at);
        ASSERT_TRUE(tangent) << at;
        EXPECT_NEAR(tangent->slope, 4 * tangent->time - 3, 1e-6) << at;
        EXPECT_NEAR(tangent->value, parabola(tangent->time), 1e-9) << at;
    }
    EXPECT_DOUBLE_EQ(TangentAt(clean, -1)->time, clean.t.front());
    EXPECT_DOUBLE_EQ(TangentAt(clean, 5)->time, clean.t.back());

    // The local fit keeps one noisy sample from tipping the tangent.
    const tSeries noisy = Generate(0, 2, 0.002, 2, parabola);
    EXPECT_LT(RelativeError(TangentAt(noisy, 1.5)->slope, 3.0), 0.02);

    tSeries two;
    two.Add(0, 0);
    two.Add(1, 1);
    EXPECT_FALSE(TangentAt(two, 0.5));
}

TEST(Units, FamiliarUnitsSimplifyInEitherLanguage) {
    const tUnitTexts si;
    EXPECT_EQ(UnitPerSecond(si.acceleration, si), QStringLiteral("m/s³"));
    EXPECT_EQ(UnitPerSecond(si.speed, si), QStringLiteral("m/s²"));
    EXPECT_EQ(UnitPerSecond(si.rate, si), QStringLiteral("°/s²"));
    EXPECT_EQ(UnitPerSecond(si.angle, si), QStringLiteral("°/s"));
    EXPECT_EQ(UnitPerSecondSquared(si.speed, si), QStringLiteral("m/s³"));
    EXPECT_EQ(UnitPerSecondSquared(si.angle, si), QStringLiteral("°/s²"));
    EXPECT_EQ(UnitTimesSecond(si.acceleration, si), QStringLiteral("m/s"));
    EXPECT_EQ(UnitTimesSecond(si.speed, si), QStringLiteral("m"));
    EXPECT_EQ(UnitTimesSecond(si.rate, si), QStringLiteral("°"));

    const tUnitTexts ru = tUnitTexts::Interface();  // the built-in Russian texts
    EXPECT_EQ(ru.acceleration, QStringLiteral("м/с²"));
    EXPECT_EQ(UnitPerSecond(ru.acceleration, ru), QStringLiteral("м/с³"));
    EXPECT_EQ(UnitTimesSecond(ru.speed, ru), QStringLiteral("м"));
    EXPECT_EQ(UnitPerSecond(ru.rate, ru), QStringLiteral("°/с²"));

    // Anything else is written out, a compound unit in parentheses.
    EXPECT_EQ(UnitPerSecond(QStringLiteral("V"), si), QStringLiteral("V/s"));
    EXPECT_EQ(UnitPerSecondSquared(QStringLiteral("V"), si), QStringLiteral("V/s²"));
    EXPECT_EQ(UnitTimesSecond(QStringLiteral("V/m"), si), QStringLiteral("(V/m)·s"));
    EXPECT_EQ(UnitPerSecond(QStringLiteral("°/s²"), si), QStringLiteral("(°/s²)/s"));
    EXPECT_EQ(UnitPerSecond(QString(), si), QStringLiteral("1/s"));
    EXPECT_EQ(UnitTimesSecond(QString(), si), QStringLiteral("s"));
}
