#include "ui/chart_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

TChartSeries::TChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const QString& name,
                           const QString& title, const QColor& colour, const tRecord& record,
                           int channel)
    : QCPAbstractPlottable(keyAxis, valueAxis), record_(&record), title_(title), tag_(channel) {
    setObjectName(name);
    QPen line(colour);
    line.setWidth(3);
    setPen(line);
    setBrush(Qt::NoBrush);
    setAntialiased(false);
    setSelectable(QCP::stNone);
}

namespace {
// The values of a record's channel.
struct tRecordValues {
    const tRecord& record;
    int channel;
    double operator()(int i) const { return record.Value(channel, i); }
    std::pair<double, double> Range(int from, int to) const {
        return record.ValueRange(channel, from, to);
    }
};

// The values of a derived channel; they have no summaries, so a range reads every sample.
struct tDerivedValues {
    const tDerivedChannels& derived;
    int d;
    double operator()(int i) const { return derived.Value(d, i); }
    std::pair<double, double> Range(int from, int to) const {
        double low = std::numeric_limits<double>::quiet_NaN(), high = low;
        for (int i = from; i < to; ++i) {
            const double v = derived.Value(d, i);
            if (std::isnan(v)) continue;
            if (!(v >= low)) low = v;
            if (!(v <= high)) high = v;
        }
        return {low, high};
    }
};
}  // namespace

TChartSeries::TChartSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, const QString& name,
                           const QString& title, const QColor& colour,
                           const tDerivedChannels& derived, int d)
    : TChartSeries(keyAxis, valueAxis, name, title, colour, derived.Record(), kChannelCount + d) {
    derived_ = &derived;
}

const tMarkSet& TChartSeries::Marks() const {
    static const tMarkSet kNone;
    return derived_ ? kNone : record_->ExportMarks(tag_);
}

QVector<QPointF> TChartSeries::LinePixels() const {
    const tRecord& record = *record_;
    const int count = Count();
    if (!keyAxis() || !valueAxis() || keyAxis()->range().size() <= 0 || count == 0) return {};
    const QCPAxis* key = keyAxis();
    const QCPAxis* value = valueAxis();
    // The visible samples and one beyond each side.
    const int begin = std::max(0, record.LowerBound(key->range().lower + keyOffset_) - 1);
    const int end = std::min(count, record.UpperBound(key->range().upper + keyOffset_) + 1);
    const QRect plot = key->axisRect()->rect();

    tLineCache& c = cache_;
    int from = begin;
    if (c.version == record.Version() && c.begin == begin && c.keys == key->range() &&
        c.values == value->range() && c.plot == plot && c.lastColumnIndex >= 0 &&
        c.lastColumnIndex < end) {
        from = c.lastColumnIndex;
        c.lines.resize(c.lastColumnLines);
    } else {
        c = tLineCache{key->range(), value->range(), plot, record.Version(), begin, -1, -1, {}};
    }
    if (derived_)
        AppendColumns(tDerivedValues{*derived_, tag_ - kChannelCount}, from, end);
    else
        AppendColumns(tRecordValues{record, tag_}, from, end);
    return c.lines;
}

template <class tValues>
void TChartSeries::AppendColumns(const tValues& values, int from, int end) const {
    const tRecord& record = *record_;
    const QCPAxis* key = keyAxis();
    const QCPAxis* value = valueAxis();
    tLineCache& c = cache_;
    // A line's ends are drawn at the nearest whole pixel, so samples whose x rounds alike share
    // a column.
    const double offset = keyOffset_;
    auto column = [&](int i) { return qRound(key->coordToPixel(record.Time(i) - offset)); };
    auto pixel = [&](int i, double v) {
        return QPointF(key->coordToPixel(record.Time(i) - offset), value->coordToPixel(v));
    };
    for (int i = from; i < end;) {
        const int at = column(i);
        // The column's end: step while it is near, search when the column is long.
        int next = i + 1;
        while (next < end && next - i < 32 && column(next) == at) ++next;
        if (next < end && next - i == 32 && column(next) == at) {
            int low = next, high = end;  // column(low) == at, the end lies in (low, high]
            while (high - low > 1) {
                const int mid = low + (high - low) / 2;
                (column(mid) == at ? low : high) = mid;
            }
            next = high;
        }
        c.lastColumnIndex = i;
        c.lastColumnLines = int(c.lines.size());
        if (next - i <= 4) {
            for (int k = i; k < next; ++k) c.lines.append(pixel(k, values(k)));
        } else {
            // The first and the last keep the lines to the next columns; the least and the
            // greatest in between cover the column's height.
            const double head = values(i);
            const double tail = values(next - 1);
            const std::pair<double, double> range = values.Range(i, next);
            c.lines.append(pixel(i, head));
            for (const double v : {range.first, range.second})
                if (v != head && v != tail) c.lines.append(pixel(i, v));
            c.lines.append(pixel(next - 1, tail));
        }
        i = next;
    }
}

void TChartSeries::draw(QCPPainter* painter) {
    DrawFromColumn(painter, LinePixels(), -std::numeric_limits<double>::infinity());
}

void TChartSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(pen());
    // Reaching 5 pixels further keeps the last dash of a dashed pen.
    painter->drawLine(QLineF(rect.left(), rect.top() + rect.height() / 2.0, rect.right() + 5,
                             rect.top() + rect.height() / 2.0));
}

double TChartSeries::selectTest(const QPointF&, bool, QVariant*) const {
    return -1;
}

QCPRange TChartSeries::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    const tRecord& record = *record_;
    const int count = Count();
    foundRange = false;
    if (count == 0) return {};
    const QCPRange range(record.Time(0) - keyOffset_, record.Time(count - 1) - keyOffset_);
    if (inSignDomain == QCP::sdPositive && range.upper <= 0) return {};
    if (inSignDomain == QCP::sdNegative && range.lower >= 0) return {};
    foundRange = true;
    return range;
}

QCPRange TChartSeries::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                     const QCPRange& inKeyRange) const {
    const tRecord& record = *record_;
    int from = 0;
    int to = Count();
    if (inKeyRange != QCPRange()) {
        from = record.LowerBound(inKeyRange.lower + keyOffset_);
        to = std::min(to, record.UpperBound(inKeyRange.upper + keyOffset_));
    }
    foundRange = from < to;
    if (!foundRange) return {};
    const std::pair<double, double> range =
        derived_ ? tDerivedValues{*derived_, tag_ - kChannelCount}.Range(from, to)
                 : record.ValueRange(tag_, from, to);
    // A span of values that are no number has no range.
    if (std::isnan(range.first)) {
        foundRange = false;
        return {};
    }
    if ((inSignDomain == QCP::sdPositive && range.second <= 0) ||
        (inSignDomain == QCP::sdNegative && range.first >= 0)) {
        foundRange = false;
        return {};
    }
    return QCPRange(range.first, range.second);
}

qsizetype TChartSeries::FirstSegmentReaching(const QVector<QPointF>& lines, double left) {
    // The first point at or right of the column ends the first segment that reaches it.
    const auto end = std::partition_point(lines.begin(), lines.end(),
                                          [left](const QPointF& p) { return p.x() < left; });
    if (end == lines.end()) return lines.size();
    return std::max<qsizetype>(0, (end - lines.begin()) - 1);
}

void TChartSeries::DrawFromColumn(QCPPainter* painter, const QVector<QPointF>& lines,
                                  double left) const {
    const qsizetype first = FirstSegmentReaching(lines, left);
    if (first >= lines.size()) return;
    applyDefaultAntialiasingHint(painter);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen());
    if (painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0) return;
    DrawPolyline(painter, lines.mid(first));
}

void TChartSeries::DrawPolyline(QCPPainter* painter, const QVector<QPointF>& lines) const {
    const bool vector = painter->modes().testFlag(QCPPainter::pmVectorized);
    if (!vector && parentPlot()->plottingHints().testFlag(QCP::phFastPolylines) &&
        painter->pen().style() == Qt::SolidLine) {
        // Segment by segment is far quicker than one polyline of wide pen on any raster target,
        // the screen's buffer or a picture (a picture of an hour's zigzag: seconds against a
        // fraction of one); a point that is no number breaks the line.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QPointF& a = lines[i - 1];
            const QPointF& b = lines[i];
            if (qIsNaN(a.x()) || qIsNaN(a.y()) || qIsNaN(b.x()) || qIsNaN(b.y())) continue;
            painter->drawLine(a, b);
        }
        return;
    }
    QPolygonF part;
    for (const QPointF& p : lines) {
        if (qIsNaN(p.x()) || qIsNaN(p.y()) || qIsInf(p.y())) {
            if (part.size() > 1) painter->drawPolyline(part);
            part.clear();
            continue;
        }
        part.append(p);
    }
    if (part.size() > 1) painter->drawPolyline(part);
}
