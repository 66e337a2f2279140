#include "analysis/span_analysis.h"

#include <algorithm>
#include <cmath>

#include "analysis/derived_channels.h"
#include "app/format_settings.h"
#include "base/builtin_texts.h"
#include "model/number_format.h"
#include "model/record.h"

namespace {
// The samples on each side of the cursor that its tangent is fitted to: enough that one noisy
// sample does not tip it, few enough that a curve bends little over them.
constexpr int kTangentReach = 12;
constexpr int kMaxDecimals = 12;
// Fit's own floor for the sines: fewer samples than that say nothing of a period.
constexpr int kSineMinimumSamples = 8;

QString Text(const char* name) {
    return LangConst(QLatin1String(name));
}

QChar OrUsers(QChar separator) {
    return separator.isNull() ? FormatSettings().DecimalSeparator : separator;
}

// The last sample of the channel that has a value: a derived channel has values only as far
// as its last Update reached.
int LastComputed(const tDerivedChannels& channels, int channel) {
    const int count = channels.Record().Count();
    return channel < kChannelCount ? count - 1 : std::min(count, channels.Computed()) - 1;
}

QString Number(double value, int digits, QChar separator) {
    return FormatFixed(value, SignificantDecimals(value, digits), separator);
}
}  // namespace

tSeries SpanSeries(const tDerivedChannels& channels, int channel, tSpan span, double origin) {
    span.last = std::min(span.last, LastComputed(channels, channel));
    if (span.Empty() || channel < 0 || channel >= channels.ChannelCount()) return {};
    tSeries series = channels.Series(channel, span.first, span.last);
    for (double& t : series.t) t -= origin;
    return series;
}

void tSpanSums::tRun::Add(double t, double y) {
    if (!std::isfinite(t) || !std::isfinite(y)) return;  // a gap, as a series leaves it out
    if (samples == 0) {
        firstT = t;
        firstY = y;
    } else {
        sum += 0.5 * (y + lastY) * (t - lastT);
    }
    lastT = t;
    lastY = y;
    ++samples;
}

void tSpanSums::tRun::Add(const tRun& next) {
    if (next.samples == 0) return;
    if (samples == 0) {
        *this = next;
        return;
    }
    sum += 0.5 * (next.firstY + lastY) * (next.firstT - lastT) + next.sum;
    lastT = next.lastT;
    lastY = next.lastY;
    samples += next.samples;
}

const std::vector<tSpanSums::tRun>& tSpanSums::Blocks(const tRecord& record, int channel) {
    if (record_ != &record || version_ != record.Version() || channel_ != channel) {
        blocks_.clear();
        record_ = &record;
        version_ = record.Version();
        channel_ = channel;
    }
    while (int(blocks_.size() + 1) * kBlock <= record.Count()) {
        tRun block;
        const int first = int(blocks_.size()) * kBlock;
        for (int i = first; i < first + kBlock; ++i)
            block.Add(record.Time(i), record.Value(channel, i));
        blocks_.push_back(block);
    }
    return blocks_;
}

namespace {
// The samples, the ends and the integral of a span read in place: without a fit nothing needs
// its series, and a span of hours would be copied at every click. The whole blocks inside the
// span come from the caller's kept sums where it keeps them.
void SumSpan(const tDerivedChannels& channels, const tSpanRequest& request, tSpanAnalysis& a) {
    tSpan span = request.span;
    span.last = std::min(span.last, LastComputed(channels, request.channel));
    span.first = std::max(span.first, 0);
    if (span.Empty() || request.channel < 0 || request.channel >= channels.ChannelCount()) return;
    const tRecord& record = channels.Record();
    const int channel = request.channel;
    const bool recorded = channel < kChannelCount;
    const auto value = [&](int i) {
        return recorded ? record.Value(channel, i) : channels.ChannelValue(channel, i);
    };
    tSpanSums::tRun run;
    int i = span.first;
    if (recorded && request.sums) {
        const std::vector<tSpanSums::tRun>& blocks = request.sums->Blocks(record, channel);
        constexpr int kBlock = tSpanSums::kBlock;
        const int firstWhole = (span.first + kBlock - 1) / kBlock;
        const int endWhole = std::min<int>(int(blocks.size()), (span.last + 1) / kBlock);
        if (firstWhole < endWhole) {
            for (; i < firstWhole * kBlock; ++i) run.Add(record.Time(i), value(i));
            for (int b = firstWhole; b < endWhole; ++b) run.Add(blocks[size_t(b)]);
            i = endWhole * kBlock;
        }
    }
    for (; i <= span.last; ++i) run.Add(record.Time(i), value(i));
    a.samples = run.samples;
    if (run.samples == 0) return;
    a.from = run.firstT - request.origin;
    a.to = run.lastT - request.origin;
    if (run.samples >= 2) a.integral = run.sum;
}
}  // namespace

tSpanAnalysis AnalyseSpan(const tDerivedChannels& channels, const tSpanRequest& request) {
    tSpanAnalysis a;
    a.channel = channels.ChannelName(request.channel);
    a.unit = channels.ChannelUnit(request.channel);
    a.units = channels.UnitTexts();
    a.origin = request.origin;
    if (!request.fit) {
        SumSpan(channels, request, a);
    } else {
        const tSeries data = SpanSeries(channels, request.channel, request.span, request.origin);
        a.samples = data.Count();
        if (!data.Empty()) {
            a.from = data.t.front();
            a.to = data.t.back();
        }
        a.integral = Integral(data);
        // Too few samples is decided here for every curve, so that the reason is the same
        // whichever solver would have refused them.
        if (a.samples < FitMinimumSamples(*request.fit)) {
            tFitResult refused;
            refused.kind = *request.fit;
            refused.status = tFitResult::TooFewSamples;
            refused.samples = a.samples;
            a.fit = refused;
        } else {
            a.fit = Fit(*request.fit, data, a.unit, a.units);
        }
    }
    const int count = channels.Record().Count();
    if (request.cursor >= 0 && request.cursor < count) {
        const tSpan around{std::max(0, request.cursor - kTangentReach),
                           std::min(count - 1, request.cursor + kTangentReach)};
        const tSeries local = SpanSeries(channels, request.channel, around, request.origin);
        a.tangent = TangentAt(local, channels.Record().Time(request.cursor) - request.origin);
    }
    return a;
}

QString FitKindTitle(tFitKind kind) {
    switch (kind) {
        case tFitKind::Line:
            return Text("LC_FIT_LINE");
        case tFitKind::Quadratic:
            return Text("LC_FIT_QUADRATIC");
        case tFitKind::Sine:
            return Text("LC_FIT_SINE");
        case tFitKind::DampedSine:
            return Text("LC_FIT_DAMPED_SINE");
        case tFitKind::Exponential:
            return Text("LC_FIT_EXPONENTIAL");
    }
    return {};
}

int FitParameterCount(tFitKind kind) {
    switch (kind) {
        case tFitKind::Line:
            return 2;
        case tFitKind::Quadratic:
            return 3;
        case tFitKind::Sine:
            return 4;
        case tFitKind::DampedSine:
            return 5;
        case tFitKind::Exponential:
            return 3;
    }
    return 0;
}

int FitMinimumSamples(tFitKind kind) {
    const bool sine = kind == tFitKind::Sine || kind == tFitKind::DampedSine;
    return std::max(FitParameterCount(kind) + 1, sine ? kSineMinimumSamples : 0);
}

QString FitParameterTitle(const QString& name) {
    static const char* const kTitles[][2] = {
        {"slope", "LC_FIT_SLOPE"},         {"intercept", "LC_FIT_INTERCEPT"},
        {"amplitude", "LC_FIT_AMPLITUDE"}, {"frequency", "LC_FIT_FREQUENCY"},
        {"period", "LC_FIT_PERIOD"},       {"phase", "LC_FIT_PHASE"},
        {"decay", "LC_FIT_DECAY"},         {"offset", "LC_FIT_OFFSET"},
    };
    for (const auto& title : kTitles)
        if (name == QLatin1String(title[0])) return Text(title[1]);
    return name;  // the quadratic's a, b and c read the same in every language
}

QString FitStatusText(const tFitResult& fit) {
    switch (fit.status) {
        case tFitResult::Fitted:
            return {};
        case tFitResult::TooFewSamples:
            // Enough samples, but too short a time for the sine to show a whole period.
            if (fit.samples >= FitMinimumSamples(fit.kind)) return Text("LC_FIT_SHORT_SPAN");
            return Text("LC_FIT_TOO_FEW")
                .arg(QString::number(fit.samples), QString::number(FitParameterCount(fit.kind)),
                     QString::number(FitMinimumSamples(fit.kind)));
        case tFitResult::NoConvergence:
            return Text("LC_FIT_NO_CONVERGENCE");
    }
    return {};
}

QStringList AnalysisTitles() {
    return {Text("LC_ANALYSIS_PARAMETER"), Text("LC_ANALYSIS_VALUE"), Text("LC_ANALYSIS_ERROR"),
            Text("LC_ANALYSIS_UNIT")};
}

int SignificantDecimals(double value, int digits) {
    if (!std::isfinite(value) || value == 0) return std::clamp(digits - 1, 0, kMaxDecimals);
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    return std::clamp(digits - 1 - exponent, 0, kMaxDecimals);
}

namespace {
QStringList ParameterRow(const tFitParameter& p, QChar separator) {
    if (!std::isfinite(p.se) || p.se <= 0)
        return {FitParameterTitle(p.name), Number(p.value, 5, separator), QString(), p.unit};
    const int decimals = SignificantDecimals(p.se, 2);
    return {FitParameterTitle(p.name), FormatFixed(p.value, decimals, separator),
            FormatFixed(p.se, decimals, separator), p.unit};
}

void AddFitRows(QList<QStringList>& rows, const tSpanAnalysis& a, QChar separator) {
    const tFitResult& fit = *a.fit;
    if (!fit.Ok()) {
        rows << QStringList{FitKindTitle(fit.kind) + QStringLiteral(": ") + FitStatusText(fit),
                            QString(), QString(), QString()};
        return;
    }
    for (const tFitParameter& p : fit.params) rows << ParameterRow(p, separator);
    rows << QStringList{QStringLiteral("R²"), FormatFixed(fit.r2, 4, separator), QString(),
                        QString()};
    rows << QStringList{Text("LC_FIT_RMS"), Number(fit.rmse, 3, separator), QString(), a.unit};
}
}  // namespace

QList<QStringList> AnalysisRows(const tSpanAnalysis& a, QChar separator) {
    separator = OrUsers(separator);
    QList<QStringList> rows;
    if (a.fit) AddFitRows(rows, a, separator);
    rows << QStringList{Text("LC_ANALYSIS_INTEGRAL"),
                        a.integral ? Number(*a.integral, 4, separator) : QString(), QString(),
                        a.IntegralUnit()};
    rows << QStringList{Text("LC_ANALYSIS_SLOPE"),
                        a.tangent ? Number(a.tangent->slope, 4, separator) : QString(), QString(),
                        a.SlopeUnit()};
    return rows;
}

namespace {
int PeakDecimals(const tSpectrum& spectrum) {
    return SignificantDecimals(spectrum.resolution / 10, 1);
}
}  // namespace

QString SpectrumPeakText(const tSpectrum& spectrum, const tUnitTexts& units, QChar separator) {
    if (!spectrum.ok) return {};
    return FormatFixed(spectrum.peakFrequency, PeakDecimals(spectrum), OrUsers(separator)) +
           QLatin1Char(' ') + units.hertz;
}

QString SpectrumFrequencyTitle(const tSpectrum& spectrum, const tUnitTexts& units,
                               QChar separator) {
    if (!spectrum.ok) return Text("LC_SPECTRUM_FREQUENCY_AXIS").arg(units.hertz);
    const QString resolution =
        Number(spectrum.resolution, 3, OrUsers(separator)) + QLatin1Char(' ') + units.hertz;
    return Text("LC_SPECTRUM_FREQUENCY").arg(units.hertz, resolution);
}
