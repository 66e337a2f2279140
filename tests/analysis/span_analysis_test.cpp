// The analysis of a span as the window's panel shows it: the time axis counted from the origin,
// the integral and the slope beside the fit, and a refused fit that shows no numbers.
#include "analysis/span_analysis.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

#include "analysis/derived_channels.h"
#include "analysis/span_tools.h"
#include "model/record.h"

namespace {
// ax = 2 + 0.5 t from t = 0 to 10 s at 100 samples a second, with a small alternating wobble
// so that the fit's standard errors are no zeros; the other channels are 0.
void FillLine(tRecord& record) {
    for (int i = 0; i <= 1000; ++i) {
        const double t = i / 100.0;
        double values[kChannelCount] = {2 + 0.5 * t + (i % 2 ? 0.004 : -0.004)};
        record.Append(t, values);
    }
}

// The decimals a number is written with.
int Decimals(const QString& number) {
    const qsizetype point = number.indexOf(u'.');
    return point < 0 ? 0 : int(number.size() - point - 1);
}
}  // namespace

TEST(SpanAnalysis, FitsOnTheOriginsAxisBesideTheIntegralAndTheSlopeAtTheCursor) {
    tRecord record;
    FillLine(record);
    tDerivedChannels channels(record);
    channels.Update();
    tSpanRequest request;
    request.channel = 0;
    request.span = {100, 900};  // 1 s to 9 s
    request.origin = 4.0;
    request.cursor = 500;  // 5 s
    request.fit = tFitKind::Line;
    const tSpanAnalysis a = AnalyseSpan(channels, request);

    EXPECT_EQ(a.samples, 801);
    EXPECT_NEAR(a.from, -3, 1e-9);
    EXPECT_NEAR(a.to, 5, 1e-9);
    ASSERT_TRUE(a.fit && a.fit->Ok());
    EXPECT_NEAR(a.fit->Value("slope"), 0.5, 1e-3);
    // The value at the origin, not at the record's zero (2).
    EXPECT_NEAR(a.fit->Value("intercept"), 4.0, 1e-3);
    ASSERT_TRUE(a.integral);
    EXPECT_NEAR(*a.integral, 16 + 0.25 * (81 - 1), 1e-2);
    ASSERT_TRUE(a.tangent);
    EXPECT_NEAR(a.tangent->time, 1.0, 1e-9);
    EXPECT_NEAR(a.tangent->value, 4.5, 1e-2);
    EXPECT_NEAR(a.tangent->slope, 0.5, 0.05);

    const QList<QStringList> rows = AnalysisRows(a, u'.');
    ASSERT_EQ(rows.size(), 6);  // slope, intercept, R², RMS, integral, slope at the cursor
    EXPECT_EQ(rows[0][0], FitParameterTitle("slope"));
    EXPECT_EQ(rows[0][3], "m/s³");
    // A value is written to its error's second significant digit, and the error with it.
    for (int r = 0; r < 2; ++r) {
        const QString se = rows[r][2];
        ASSERT_FALSE(se.isEmpty());
        EXPECT_EQ(Decimals(rows[r][1]), Decimals(se)) << rows[r].join(u' ').toStdString();
        EXPECT_EQ(QString(se).remove(u'.').remove(QRegularExpression("^0+")).size(), 2)
            << se.toStdString();
    }
    EXPECT_EQ(rows[2][0], "R²");
    EXPECT_EQ(rows[4][3], "m/s");   // the integral of m/s² over seconds
    EXPECT_EQ(rows[5][3], "m/s³");  // the slope of m/s²
    EXPECT_NEAR(rows[4][1].toDouble(), 36, 0.01);
}

TEST(SpanAnalysis, TooFewSamplesOrNoCursorGiveNoNumbersButSayWhy) {
    tRecord record;
    FillLine(record);
    tDerivedChannels channels(record);
    channels.Update();
    tSpanRequest request;
    request.span = {500, 502};
    request.fit = tFitKind::DampedSine;
    const tSpanAnalysis a = AnalyseSpan(channels, request);
    ASSERT_TRUE(a.fit);
    EXPECT_EQ(a.fit->status, tFitResult::TooFewSamples);
    EXPECT_TRUE(a.fit->params.isEmpty());
    EXPECT_FALSE(a.tangent);

    const QList<QStringList> rows = AnalysisRows(a, u'.');
    ASSERT_EQ(rows.size(), 3);  // the reason, the integral, the slope
    EXPECT_TRUE(rows[0][0].startsWith(FitKindTitle(tFitKind::DampedSine)));
    EXPECT_TRUE(rows[0][0].contains(" 3 ")) << rows[0][0].toStdString();
    EXPECT_TRUE(rows[0][0].contains(QString::number(FitMinimumSamples(tFitKind::DampedSine))));
    EXPECT_EQ(rows[0].mid(1), QStringList({"", "", ""}));
    EXPECT_FALSE(rows[1][1].isEmpty());  // two intervals have an integral
    EXPECT_TRUE(rows[2][1].isEmpty());   // no cursor, no slope

    // A sine refused with samples enough: its span is shorter than a period, which is what the
    // user has to change.
    tFitResult shortSine;
    shortSine.kind = tFitKind::Sine;
    shortSine.status = tFitResult::TooFewSamples;
    shortSine.samples = 50;
    EXPECT_FALSE(FitStatusText(shortSine).isEmpty());
    EXPECT_FALSE(FitStatusText(shortSine).contains("50"));
    shortSine.samples = 5;
    EXPECT_TRUE(FitStatusText(shortSine).contains(" 5 "));

    // A cursor at the record's very end still has samples on one side for its tangent.
    request.cursor = 1000;
    request.fit.reset();
    const tSpanAnalysis end = AnalyseSpan(channels, request);
    ASSERT_TRUE(end.tangent);
    EXPECT_NEAR(end.tangent->slope, 0.5, 0.1);
    EXPECT_EQ(AnalysisRows(end, u'.').size(), 2);
}

// Without a curve the span is read in place, from the caller's kept block sums or without them:
// the same samples and ends as its series, and its integral, across gaps, block edges, the
// record's end, its growth and a shift of its times.
TEST(SpanAnalysis, WithoutAFitGivesWhatTheSpansSeriesGives) {
    constexpr int kBlock = tSpanSums::kBlock;
    tRecord record;
    const auto append = [&](int i) {
        double values[kChannelCount] = {i % 97 == 0 || i == 2 * kBlock ? std::nan("")
                                                                       : std::sin(i * 0.01)};
        record.Append(i / 100.0, values);
    };
    for (int i = 0; i < 3 * kBlock + 500; ++i) append(i);
    tDerivedChannels channels(record);
    tSpanSums kept;
    const auto check = [&](const char* when) {
        channels.Update();
        const int n = record.Count();
        for (const tSpan span :
             {tSpan{0, n - 1}, tSpan{100, 900}, tSpan{kBlock - 1, 2 * kBlock},
              tSpan{kBlock, 3 * kBlock - 1}, tSpan{5, n + 5000}, tSpan{n, n}, tSpan{5, 4}}) {
            const tSeries series = SpanSeries(channels, 0, span, 3.25);
            for (tSpanSums* sums : {static_cast<tSpanSums*>(nullptr), &kept}) {
                SCOPED_TRACE(testing::Message() << when << " " << span.first << ".." << span.last
                                                << (sums ? " kept" : ""));
                tSpanRequest request;
                request.span = span;
                request.origin = 3.25;
                request.sums = sums;
                const tSpanAnalysis a = AnalyseSpan(channels, request);
                EXPECT_EQ(a.samples, series.Count());
                EXPECT_EQ(a.from, series.Empty() ? 0 : series.t.front());
                EXPECT_EQ(a.to, series.Empty() ? 0 : series.t.back());
                const std::optional<double> integral = Integral(series);
                ASSERT_EQ(a.integral.has_value(), integral.has_value());
                if (integral) {
                    EXPECT_NEAR(*a.integral, *integral, 1e-9 * (1 + std::abs(*integral)));
                }
            }
        }
    };
    check("first");
    for (int i = record.Count(); i < 4 * kBlock + 10; ++i) append(i);
    check("grown");
    record.ShiftTimes(-1.5);
    check("shifted");
}
