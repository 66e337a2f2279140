#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "analysis/fit.h"
#include "analysis/series.h"
#include "analysis/span_tools.h"
#include "analysis/spectrum.h"
#include "analysis/units.h"
#include "model/span_statistics.h"

class tDerivedChannels;
class tRecord;

// The analysis of one channel over the span between the time origin and the cursor, as the
// window's analysis panel shows it and the fits file beside an export writes it.
//
// Times are on the export's axis: seconds from the time origin (from the record's zero when no
// origin is set), so that a line's intercept is the value at the origin and the numbers agree
// with the t column of the data exported with them. Curves that start at the span's first time
// (the sines, the exponential) come out the same on any axis.
// Sums of one measured channel of one record over whole blocks of samples, kept between the
// analyses of its spans: a span of hours without a fit then costs its blocks and its two ends,
// not a pass over every sample at each click of the cursor. The blocks stay while the record
// only grows; another record, channel or version starts them anew.
class tSpanSums {
public:
    static constexpr int kBlock = 4096;
    // The samples with a value, the first and the last of them, and the trapezoids between them.
    struct tRun {
        int samples = 0;
        double firstT = 0, firstY = 0, lastT = 0, lastY = 0, sum = 0;
        void Add(double t, double y);
        void Add(const tRun& next);
    };
    // The complete blocks of `channel` (a measured one) of `record`, brought up to date.
    const std::vector<tRun>& Blocks(const tRecord& record, int channel);

private:
    const tRecord* record_ = nullptr;
    quint64 version_ = 0;
    int channel_ = -1;
    std::vector<tRun> blocks_;
};

struct tSpanRequest {
    int channel = 0;    // any channel of the tDerivedChannels, measured or derived
    tSpan span;         // the record's samples (MarkerSpan)
    double origin = 0;  // the record time that the axis counts from
    int cursor = -1;    // the sample of the slope; -1 for none
    std::optional<tFitKind> fit;
    tSpanSums* sums = nullptr;  // the caller's kept sums, if it keeps them
};

struct tSpanAnalysis {
    QString channel;  // its name as shown
    QString unit;
    tUnitTexts units;
    double origin = 0;
    int samples = 0;  // with a value; gaps are no samples
    double from = 0;  // the first and the last of them, on the export's axis
    double to = 0;
    std::optional<tFitResult> fit;    // none: no curve asked for
    std::optional<double> integral;   // none: fewer than two samples
    std::optional<tTangent> tangent;  // at the cursor; none without one, or too few samples

    bool Empty() const { return samples == 0 && !fit && !integral && !tangent; }
    QString IntegralUnit() const { return UnitTimesSecond(unit, units); }
    QString SlopeUnit() const { return UnitPerSecond(unit, units); }
};

// The channel's samples of `span` with their times on the axis counted from `origin`; gaps are
// left out.
tSeries SpanSeries(const tDerivedChannels& channels, int channel, tSpan span, double origin);

// Everything the request asks for. A curve is fitted to FitMinimumSamples at least; with fewer
// the result says so and carries no numbers. The slope comes from the
// samples around the cursor, whether or not they lie in the span.
tSpanAnalysis AnalyseSpan(const tDerivedChannels& channels, const tSpanRequest& request);

// --- texts in the interface language
QString FitKindTitle(tFitKind kind);
// The parameters a curve is fitted with (a sine's period follows from its frequency).
int FitParameterCount(tFitKind kind);
// The fewest samples a curve is fitted to, as Fit decides: one more than its parameters, and
// for the sines no fewer than eight.
int FitMinimumSamples(tFitKind kind);
// "amplitude" → "Amplitude" in the interface language; an unknown name stays as it is.
QString FitParameterTitle(const QString& name);
// Why a fit gives no numbers ("Too few samples: 3 for 5 parameters; at least 8 are needed.", or
// for a sine with samples enough that its span holds less than one period); "" for one that is
// Ok.
QString FitStatusText(const tFitResult& fit);

// The results table: parameter, value, standard error, unit.
QStringList AnalysisTitles();
// Its rows: the fit's parameters, R² and the RMS residual (or one row that says why there are
// none), then the integral over the span and the slope at the cursor (empty values where there
// are none). A value with a standard error is rounded to the error's second significant digit,
// and the error with it. A null separator is the user's.
QList<QStringList> AnalysisRows(const tSpanAnalysis& analysis, QChar separator = QChar());

// The decimals that show `value` with `digits` significant digits (0 to 12).
int SignificantDecimals(double value, int digits);

// The spectrum's peak as its label reads ("0.588 Hz"), to a tenth of the resolution and not
// finer, and its frequency axis' title with the resolution.
QString SpectrumPeakText(const tSpectrum& spectrum, const tUnitTexts& units,
                         QChar separator = QChar());
QString SpectrumFrequencyTitle(const tSpectrum& spectrum, const tUnitTexts& units,
                               QChar separator = QChar());
