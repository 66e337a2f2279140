#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <algorithm>
#include <qcustomplot.h>

#include "analysis/derived_channels.h"
#include "model/record.h"

// One line of a chart: one channel of a record, drawn straight from the record's columns, or
// one derived channel drawn straight from its values. The series holds no points of its own;
// the series of every chart that shows a channel read the same record. It carries the channel
// it shows (its tag, counted as tDerivedChannels counts: kChannelCount + d for derived channel
// d) and its title.
class TChartSeries : public QCPAbstractPlottable {
    Q_OBJECT
public:
    TChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const QString& name, const QString& title,
                 const QColor& colour, const tRecord& record, int channel);
    // Derived channel `d` of `derived`; it has as many samples as are computed.
    TChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const QString& name, const QString& title,
                 const QColor& colour, const tDerivedChannels& derived, int d);

    int Tag() const { return tag_; }
    bool IsDerived() const { return derived_ != nullptr; }
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    QColor Colour() const { return pen().color(); }

    const tRecord& Record() const { return *record_; }
    int Count() const {
        return derived_ ? std::min(derived_->Computed(), record_->Count()) : record_->Count();
    }
    // The sample's time and this channel's value at it.
    double TimeAt(int index) const { return record_->Time(index); }
    double ValueAt(int index) const {
        return derived_ ? derived_->Value(tag_ - kChannelCount, index)
                        : record_->Value(tag_, index);
    }
    // A derived channel's values changed other than by new samples (another time origin, the
    // end of a measurement, other definitions): the next redraw computes its line anew.
    void ValuesChanged() { cache_.version = ~quint64(0); }
    // The record's time drawn at 0 on the key axis: runs laid over one another are each drawn
    // from their own alignment point. 0 draws the record's times as they are.
    double KeyOffset() const { return keyOffset_; }
    void SetKeyOffset(double offset) {
        keyOffset_ = offset;
        ValuesChanged();
    }

    // The export marks of the channel this series shows; a derived channel has none.
    const tMarkSet& Marks() const;
    // Whether the chart draws a callout at each marked point of this series.
    bool MarksShown() const { return marksShown_; }
    void SetMarksShown(bool shown) { marksShown_ = shown; }

    // The polyline, in pixels, that a redraw of the series draws now (empty when it draws none).
    // The visible samples go in pixel columns, as their lines are drawn: of the samples of one
    // column it keeps the first, the least, the greatest and the last, which draw the very
    // pixels all of them draw, however many samples a column holds. A column that is complete
    // is kept between calls while samples are only appended and the axes stay.
    QVector<QPointF> LinePixels() const;
    // The polyline the chart's buffer holds, which a live tick compares with LinePixels().
    QVector<QPointF>& DrawnLines() { return drawnLines_; }
    // Draws the segments of `lines` from the first that reaches column `left` on, as a full
    // redraw draws them.
    void DrawFromColumn(QCPPainter* painter, const QVector<QPointF>& lines, double left) const;

    // QCPAbstractPlottable: the series is never selected, and spans the record's times.
    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    // The first segment of `lines` (by its start) that reaches column `left` or beyond; the
    // polyline's x must not fall.
    static qsizetype FirstSegmentReaching(const QVector<QPointF>& lines, double left);
    // The pixels of samples [from, end) appended to the cache, column by column; `values` reads
    // the channel (the record's or a derived one's), so that neither path asks which per sample.
    template <class tValues>
    void AppendColumns(const tValues& values, int from, int end) const;
    // Draws the polyline as the chart library draws a solid line with fast polylines: segment
    // by segment on a raster target, as one polyline where the output is vector graphics.
    void DrawPolyline(QCPPainter* painter, const QVector<QPointF>& lines) const;
    // What LinePixels() computed last, and for what.
    struct tLineCache {
        QCPRange keys, values;
        QRect plot;
        quint64 version = ~quint64(0);
        int begin = -1;
        int lastColumnIndex = -1;   // the first sample of the last column
        int lastColumnLines = -1;   // where the last column's entries start in `lines`
        QVector<QPointF> lines;
    };
    mutable tLineCache cache_;
    QVector<QPointF> drawnLines_;
    const tRecord* record_;
    const tDerivedChannels* derived_ = nullptr;
    double keyOffset_ = 0;
    bool marksShown_ = false;
    QString title_;
    int tag_;
};
