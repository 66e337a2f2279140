#include "ui/spectrum_chart.h"

#include <algorithm>

#include "analysis/span_analysis.h"
#include "base/builtin_texts.h"

namespace {
// The view opens on the peak and what lies a few times above it: a pendulum's peak under 1 Hz
// would be a sliver at the left of the 50 Hz a full spectrum spans.
constexpr double kViewPeaks = 5;
constexpr int kViewBins = 20;
constexpr double kHeadroom = 1.15;
}  // namespace

TSpectrumChart::TSpectrumChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("chSpectrum"));
    setBackground(palette().window());
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    graph_ = addGraph();
    graph_->setObjectName(QStringLiteral("sSpectrum"));
    graph_->setPen(QPen(QColor(0, 80, 255), 2));
    graph_->setBrush(QColor(0, 80, 255, 40));
    tracer_ = new QCPItemTracer(this);
    tracer_->setInterpolating(true);
    tracer_->setStyle(QCPItemTracer::tsCircle);
    tracer_->setSize(8);
    tracer_->setPen(QPen(Qt::black, 1.5));
    peak_ = new QCPItemText(this);
    peak_->setObjectName(QStringLiteral("lbSpectrumPeak"));
    QFont bold = font();
    bold.setBold(true);
    peak_->setFont(bold);
    peak_->setPadding(QMargins(4, 2, 4, 2));
    peak_->setBrush(QColor(255, 255, 225));
    peak_->setPen(QPen(Qt::black));
    Clear();
}

void TSpectrumChart::Show(const tSpectrum& spectrum, const QString& channel, const QString& unit,
                          const tUnitTexts& units) {
    setAccessibleName(LangConst(QStringLiteral("LC_SPECTRUM_TITLE")).arg(channel));
    xAxis->setLabel(SpectrumFrequencyTitle(spectrum, units));
    yAxis->setLabel(LangConst(QStringLiteral("LC_SPECTRUM_AMPLITUDE")).arg(unit));
    if (!spectrum.ok) {
        graph_->data()->clear();
        tracer_->setGraph(nullptr);
        tracer_->setVisible(false);
        peak_->position->setType(QCPItemPosition::ptAxisRectRatio);
        peak_->position->setCoords(0.5, 0.5);
        peak_->setPositionAlignment(Qt::AlignCenter);
        peak_->setText(LangConst(QStringLiteral("LC_SPECTRUM_NONE")));
        peak_->setVisible(true);
        replot(rpQueuedReplot);
        return;
    }
    QVector<double> f(spectrum.frequency.begin(), spectrum.frequency.end());
    QVector<double> a(spectrum.amplitude.begin(), spectrum.amplitude.end());
    graph_->setData(f, a, true);
    const double top = f.isEmpty() ? 1 : f.back();
    xAxis->setRange(0, std::min(top, std::max(kViewPeaks * spectrum.peakFrequency,
                                              kViewBins * spectrum.resolution)));
    const double highest = a.size() > 1 ? *std::max_element(a.begin() + 1, a.end()) : 0;
    yAxis->setRange(0, std::max(highest, spectrum.peakAmplitude) * kHeadroom + 1e-12);
    tracer_->setGraph(graph_);
    tracer_->setGraphKey(spectrum.peakFrequency);
    tracer_->setVisible(true);
    peak_->position->setType(QCPItemPosition::ptPlotCoords);
    peak_->position->setCoords(spectrum.peakFrequency, spectrum.peakAmplitude);
    peak_->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    peak_->setText(SpectrumPeakText(spectrum, units));
    peak_->setVisible(true);
    replot(rpQueuedReplot);
}

void TSpectrumChart::Clear() {
    graph_->data()->clear();
    // A tracer on a graph without data complains on every redraw.
    tracer_->setGraph(nullptr);
    tracer_->setVisible(false);
    peak_->setVisible(false);
    peak_->setText(QString());
    replot(rpQueuedReplot);
}

QString TSpectrumChart::PeakText() const {
    return peak_->visible() ? peak_->text() : QString();
}
