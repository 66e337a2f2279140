#pragma once

#include <qcustomplot.h>

#include <QString>

#include "analysis/spectrum.h"
#include "analysis/units.h"

// The amplitude spectrum of the span on a chart of its own: amplitude over frequency, the
// peak's frequency written at the peak, the resolution in the frequency axis' title. Zoom and
// drag work on both axes; a new spectrum starts from the view around its peak.
class TSpectrumChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit TSpectrumChart(QWidget* parent = nullptr);

    // The spectrum of channel `channel` (its name) in `unit`; one that is not ok says why.
    void Show(const tSpectrum& spectrum, const QString& channel, const QString& unit,
              const tUnitTexts& units);
    // Nothing on show (while measuring, or the panel folded).
    void Clear();
    // The text written at the peak, or the notice when there is no spectrum.
    QString PeakText() const;

private:
    QCPGraph* graph_ = nullptr;
    QCPItemText* peak_ = nullptr;
    QCPItemTracer* tracer_ = nullptr;
};
