// Clicks on a stopped record: the cursor, the time origin and the readout rows.
#include <gtest/gtest.h>

#include <QTabWidget>

#include "review_record.h"
#include "ui/value_list_editor.h"

namespace {
QString Row(TfmMain& w, const char* key) {
    return Child<TValueListEditor>(w, "vleData")->Value(QString::fromUtf8(key));
}

QStringList TimeRows(TfmMain& w) {
    return {Row(w, "t0, c"), Row(w, "t, c"), Row(w, "dt, c")};
}
}  // namespace

TEST(ReviewClick, PlacesTheCursorOnTheSampleAndShowsItsVisibleChannelsAndTime) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    SetChannelVisible(w, 0, false);  // ax keeps the value the live display left
    ASSERT_EQ(Row(w, "ax, м/с^2"), "480.69");

    TChart* chart = Child<TChart>(w, "chAccGyro");
    ClickAtTime(chart, 1.17);
    EXPECT_EQ(CursorIndex(w), 17);
    EXPECT_EQ(ZeroMarkerIndex(w), -1);
    EXPECT_EQ(Row(w, "ax, м/с^2"), "480.69");
    EXPECT_EQ(Row(w, "wx, °/c"), "17.00");
    EXPECT_EQ(Row(w, "фx, °"), "17");  // 17.25 without decimals
    EXPECT_EQ(Row(w, "t, c"), "1.170");

    // Another page places the same cursor through its own first visible series.
    Child<QTabWidget>(w, "pcChart")->setCurrentWidget(Child<QWidget>(w, "tsGyroAng"));
    chart = Child<TChart>(w, "chGyroAng");
    chart->replot();
    ClickAtTime(chart, 1.31);
    EXPECT_EQ(CursorIndex(w), 31);
    EXPECT_EQ(Row(w, "wx, °/c"), "31.00");
}

TEST(ReviewClick, IgnoresClicksOutsideThePlotAndOnAPageWithoutVisibleSeries) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    TChart* chart = Child<TChart>(w, "chAccGyro");
    const QRect plot = chart->PlotRect();
    const int right = plot.left() + plot.width(), bottom = plot.top() + plot.height();
    // The left and top edges belong to the plot, the right and bottom ones do not.
    for (const QPoint at : {QPoint(right, plot.center().y()), QPoint(plot.center().x(), bottom),
                            QPoint(plot.left() - 1, plot.center().y())})
        ClickAt(chart, at);
    EXPECT_EQ(CursorIndex(w), -1);
    EXPECT_EQ(Row(w, "t, c"), "");
    ClickAt(chart, {right - 1, bottom - 1});
    EXPECT_EQ(CursorIndex(w), 49);
    ClickAt(chart, plot.topLeft());
    EXPECT_EQ(CursorIndex(w), 0);

    for (int k = 0; k < 6; ++k) SetChannelVisible(w, k, false);  // only the angles remain
    const QStringList rows = TimeRows(w);
    const QString angle = Row(w, "фx, °");
    ClickAtTime(chart, 1.4);
    EXPECT_EQ(CursorIndex(w), 0);
    EXPECT_EQ(TimeRows(w), rows);
    EXPECT_EQ(Row(w, "фx, °"), angle);
}

TEST(ReviewClick, WithTheZeroMarkerToggleMovesOnlyTheOrigin) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    TChart* chart = Child<TChart>(w, "chAccGyro");
    QAction* zeroMarker = Action(w, "acFileSetZeroMarker");
    zeroMarker->setChecked(true);
    ClickAtTime(chart, 1.1);
    EXPECT_EQ(ZeroMarkerIndex(w), 10);
    EXPECT_EQ(CursorIndex(w), -1);
    EXPECT_EQ(Row(w, "wx, °/c"), "10.00");

    zeroMarker->setChecked(false);
    ClickAtTime(chart, 1.3);
    EXPECT_EQ(CursorIndex(w), 30);
    EXPECT_EQ(TimeRows(w), (QStringList{"1.100", "1.300", "0.200"}));

    // While the toggle is on every click moves the origin, and the rows follow it.
    zeroMarker->setChecked(true);
    ClickAtTime(chart, 1.4);
    ClickAtTime(chart, 1.45);
    EXPECT_EQ(ZeroMarkerIndex(w), 45);
    EXPECT_EQ(CursorIndex(w), 30);
    EXPECT_EQ(Row(w, "t0, c"), "1.450");
}
