// What a stopped record shows: the marker lines, the export marks with their callouts, the
// show-all view, and how Start ends all of it.
#include <gtest/gtest.h>

#include <QImage>
#include <QTabWidget>

#include "model/chart_rules.h"
#include "review_record.h"

namespace {
const QRgb kTeal = qRgb(0, 128, 128);
const QRgb kOlive = qRgb(128, 128, 0);
const QRgb kCalloutBox = qRgb(255, 255, 225);

// The chart as it shows on its page.
QImage Picture(TChart* chart) {
    Child<QTabWidget>(*chart->window(), "pcChart")->setCurrentWidget(chart->parentWidget());
    chart->replot();
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Picture(TfmMain& w, const char* chart) {
    return Picture(Child<TChart>(w, chart));
}

// Columns of the picture whose every pixel from the plot's top to its bottom has the colour.
QVector<int> FullColumns(const QImage& image, const QRect& plot, QRgb colour) {
    QVector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        bool full = true;
        for (int y = plot.top(); y < plot.top() + plot.height() && full; ++y)
            full = image.pixel(x, y) == colour;
        if (full) columns << x;
    }
    return columns;
}

int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

double SampleTime(TfmMain& w, int index) {
    return RecordOf(w).Time(index);
}
}  // namespace

TEST(MarkerLines, DrawTheOriginInTealAndTheCursorInOliveAcrossThePlot) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    TChart* chart = Child<TChart>(w, "chAccGyro");
    SetZeroMarkerIndex(w, 10);
    SetCursorIndex(w, 30);
    QImage image = Picture(chart);
    const QRect plot = chart->PlotRect();
    const QVector<int> teal = FullColumns(image, plot, kTeal);
    const QVector<int> olive = FullColumns(image, plot, kOlive);
    ASSERT_EQ(teal.size(), 4);
    ASSERT_EQ(olive.size(), 4);
    EXPECT_EQ(teal.last() - teal.first(), 3);
    const int zeroColumn = qRound(chart->BottomAxis()->coordToPixel(SampleTime(w, 10)));
    EXPECT_TRUE(teal.contains(zeroColumn));
    EXPECT_TRUE(olive.contains(qRound(chart->BottomAxis()->coordToPixel(SampleTime(w, 30)))));
    EXPECT_NE(image.pixel(zeroColumn, plot.top() - 1), kTeal);
    EXPECT_NE(image.pixel(zeroColumn, plot.top() + plot.height()), kTeal);

    // On the same sample the cursor lies on top.
    SetZeroMarkerIndex(w, 30);
    image = Picture(chart);
    EXPECT_EQ(CountPixels(image, kTeal), 0);
    EXPECT_EQ(FullColumns(image, plot, kOlive), olive);
}

TEST(MarkerLines, AreLeftOutBeyondTheTimeAxisButDrawnOnItsBounds) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    TChart* chart = Child<TChart>(w, "chAccAng");
    SetZeroMarkerIndex(w, 10);
    SetCursorIndex(w, 30);
    chart->BottomAxis()->setRange(SampleTime(w, 10), SampleTime(w, 30));
    QImage image = Picture(chart);
    EXPECT_GT(CountPixels(image, kTeal), 0);
    EXPECT_GT(CountPixels(image, kOlive), 0);
    chart->BottomAxis()->setRange(SampleTime(w, 11), SampleTime(w, 29));
    image = Picture(chart);
    EXPECT_EQ(CountPixels(image, kTeal) + CountPixels(image, kOlive), 0);

    // A page with nothing visible draws none.
    chart->BottomAxis()->setRange(0, 30);
    for (const int k : {0, 1, 2, 6, 7}) SetChannelVisible(w, k, false);
    EXPECT_GT(CountPixels(Picture(chart), kTeal), 0);
    SetChannelVisible(w, 8, false);
    EXPECT_EQ(CountPixels(Picture(chart), kTeal), 0);
}

TEST(Marks, MarkTheCursorSampleOnEverySeriesWithCalloutsOnlyWhereTheSeriesHasThem) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    SetChannelVisible(w, 4, false);  // hidden series are marked as well
    SetCursorIndex(w, 20);
    acFileMarkPointExecute(w);
    int marked = 0;
    for (TChart* chart : Charts(w)) {
        for (int i = 0; i < chart->SeriesCount(); ++i) {
            marked += SeriesMarkText(w, chart->Series(i), 20) == " " &&
                      SeriesMarkText(w, chart->Series(i), 19).isEmpty();
        }
    }
    EXPECT_EQ(marked, 27);
    EXPECT_GT(CountPixels(Picture(w, "chAccGyro"), kCalloutBox), 0);

    // With the Z rate and the angles left, its series on the first page shows no callout, the
    // one on the rate and angle page does; angles never do.
    for (const int k : {0, 1, 2, 3}) SetChannelVisible(w, k, false);
    EXPECT_EQ(CountPixels(Picture(w, "chAccGyro"), kCalloutBox), 0);
    EXPECT_EQ(CountPixels(Picture(w, "chAccAng"), kCalloutBox), 0);
    EXPECT_GT(CountPixels(Picture(w, "chGyroAng"), kCalloutBox), 0);

    // Marking the same cursor again unmarks it everywhere.
    acFileMarkPointExecute(w);
    EXPECT_EQ(CountPixels(Picture(w, "chGyroAng"), kCalloutBox), 0);
    for (TChart* chart : Charts(w))
        for (int i = 0; i < chart->SeriesCount(); ++i)
            EXPECT_TRUE(SeriesMarks(w, chart->Series(i)).IsEmpty());
}

TEST(ReviewMode, AllowsZoomAndPanBothWaysUntilStartEndsItWithTheMarks) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    SetCursorIndex(w, 20);
    acFileMarkPointExecute(w);
    for (TChart* chart : Charts(w)) {
        EXPECT_TRUE(chart->HasClickHandler() && chart->HasAfterDrawHandler());
        EXPECT_EQ(chart->interactions(), QCP::iRangeDrag | QCP::iRangeZoom);
        EXPECT_EQ(chart->axisRect()->rangeDrag(), Qt::Horizontal | Qt::Vertical);
        EXPECT_EQ(chart->axisRect()->rangeZoom(), Qt::Horizontal | Qt::Vertical);
    }
    PrepareLiveCharts(w);
    for (TChart* chart : Charts(w)) {
        EXPECT_FALSE(chart->HasClickHandler() || chart->HasAfterDrawHandler());
        EXPECT_EQ(chart->interactions(), QCP::Interactions());
        for (int i = 0; i < chart->SeriesCount(); ++i)
            EXPECT_TRUE(SeriesMarks(w, chart->Series(i)).IsEmpty());
    }
}

// Which window follows show-all is the rules' (chart_rules_test); every chart takes it.
TEST(ShowAll, SpansTheRecordOnEveryChartAndAfterwardsShowsTheWindowTheRulesGive) {
    WindowFixture f;
    TfmMain& w = f.Window();
    RecordStopped(w, {1000, 45000});
    QAction* showAll = Action(w, "acFileShowAll");
    showAll->setChecked(true);
    acFileShowAllExecute(w);
    for (TChart* chart : Charts(w)) {
        EXPECT_TRUE(chart->TimeAxisAutomatic());
        // A chart without series (the derived channels', none on) has nothing to span yet.
        if (chart->SeriesCount() == 0) continue;
        EXPECT_DOUBLE_EQ(chart->BottomAxis()->range().lower, 1.0);
        EXPECT_NEAR(chart->BottomAxis()->range().upper, 45.0, 1e-5);
    }
    showAll->setChecked(false);
    acFileShowAllExecute(w);
    const tTimeRange window = TimeWindowAfterShowAll(RecordOf(w));
    for (TChart* chart : Charts(w)) {
        EXPECT_FALSE(chart->TimeAxisAutomatic());
        EXPECT_EQ(chart->BottomAxis()->range(), QCPRange(window.lower, window.upper));
    }
}
