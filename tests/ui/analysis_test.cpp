// The analysis in the window: the statistics table between the time origin and the cursor, and
// the orientation view with its menu entry.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTableWidget>

#include "lang/qstring_printer.h"
#include "review_record.h"
#include "support/message_box_answerer.h"
#include "ui/orientation_view.h"
#include "ui/statistics_panel.h"

namespace {
// The table's rows as they read, keyed by the channel's name.
QMap<QString, QStringList> Rows(const TfmMain& w) {
    QMap<QString, QStringList> rows;
    const QTableWidget* table = Child<QTableWidget>(w, "sgStatistics");
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
        rows.insert(table->item(r, 0)->text(), cells);
    }
    return rows;
}

// A click that places the time origin, the toggle switched back off after it.
void ClickOrigin(TfmMain& w, double time) {
    QAction* zeroMarker = Action(w, "acFileSetZeroMarker");
    zeroMarker->setChecked(true);
    ClickAtTime(Child<TChart>(w, "chAccGyro"), time);
    zeroMarker->setChecked(false);
}
}  // namespace

// The table's values are the review state's (review_state_test, span_statistics_test); the
// window gives it the markers of the clicks and the visible channels of the page in view.
TEST(StatisticsTable, FollowsTheMarkersEitherWayRoundTheChannelsAndThePage) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    ClickAtTime(Child<TChart>(w, "chAccGyro"), 1.20);  // cursor at sample 20
    ClickOrigin(w, 1.30);            // origin at sample 30, after the cursor
    ASSERT_EQ(CursorIndex(w), 20);
    ASSERT_EQ(ZeroMarkerIndex(w), 30);
    EXPECT_EQ(Rows(w).value("ax").value(0), "11");
    EXPECT_EQ(Rows(w).keys(), QStringList({"ax", "ay", "az", "wx", "wy", "wz"}));

    SetChannelVisible(w, 1, false);
    EXPECT_EQ(Rows(w).keys(), QStringList({"ax", "az", "wx", "wy", "wz"}));
    Child<QTabWidget>(w, "pcChart")->setCurrentWidget(Child<QWidget>(w, "tsAccAng"));
    EXPECT_EQ(Rows(w).keys(), QStringList({"ax", "az", "фx", "фy", "фz"}));

    // Ctrl+C on the table: titles and rows, tab-separated.
    QApplication::clipboard()->clear();
    QTableWidget* table = Child<QTableWidget>(w, "sgStatistics");
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(u'\n');
    ASSERT_EQ(lines.size(), 7);  // five rows, the titles and the empty end
    EXPECT_EQ(lines[0], StatisticsTitles().join(u'\t'));
    EXPECT_EQ(lines[1], "ax\t" + Rows(w).value("ax").join(u'\t'));
}

namespace {
QColor PixelAlong(const TOrientationView& view, const QImage& image, int axis, double part) {
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const QPointF at = centre + (view.AxisEnd(axis, image.size()) - centre) * part;
    return image.pixelColor(at.toPoint());
}

bool Is(const QColor& c, int axis) {
    const int channel[3] = {c.red(), c.green(), c.blue()};
    for (int k = 0; k < 3; ++k)
        if (k != axis && channel[k] > 60) return false;
    return channel[axis] > 140;
}
}  // namespace

TEST(OrientationView, DrawsEachBodyAxisInItsColourWhereTheAnglesTurnIt) {
    struct Case {
        double roll, pitch, yaw;
        // The screen direction each axis must take: -1 left/up, 1 right/down, 0 neither.
        int dx[3], dy[3];
    };
    const Case cases[] = {
        {0, 0, 0, {-1, 1, 0}, {1, 1, -1}},     // x lower left, y lower right, z up
        {0, 90, 0, {0, 1, -1}, {1, 1, 1}},     // x straight down, z where x was
        {0, -90, 0, {0, 1, 1}, {-1, 1, -1}},   // x straight up, z opposite
        {90, 0, 0, {-1, 0, -1}, {1, -1, -1}},  // y up, z where -y was
    };
    TOrientationView view;
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.roll << " " << c.pitch << " " << c.yaw);
        view.SetAngles(c.roll, c.pitch, c.yaw);
        {
            QPainter painter(&image);
            view.Render(painter, image.size());
        }
        for (int k = 0; k < 3; ++k) {
            const QPointF d = view.AxisEnd(k, image.size()) - QPointF(100, 100);
            const auto sign = [](double v) { return std::abs(v) < 1 ? 0 : v < 0 ? -1 : 1; };
            EXPECT_EQ(sign(d.x()), c.dx[k]) << k;
            EXPECT_EQ(sign(d.y()), c.dy[k]) << k;
            for (const double part : {0.5, 0.9})
                EXPECT_TRUE(Is(PixelAlong(view, image, k, part), k)) << k << " " << part;
        }
    }
}

TEST(OrientationView, FollowsTheCursorAndItsMenuEntryIsKeptInTheSettings) {
    ReviewedRecord r(EvenTimes(50));
    TfmMain& w = r.w;
    ClickAtTime(Child<TChart>(w, "chAccGyro"), 1.20);
    TOrientationView* view = Child<TOrientationView>(w, "pbOrientation");
    QAction* viewOrientation = Action(w, "acViewOrientation");
    EXPECT_DOUBLE_EQ(view->Roll(), 20.25);
    EXPECT_DOUBLE_EQ(view->Pitch(), -0.5);
    EXPECT_NEAR(view->Yaw(), 123.456, 1e-4);

    ASSERT_TRUE(viewOrientation->isChecked());
    EXPECT_TRUE(view->isVisible());
    viewOrientation->trigger();
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(r.f.Folder().Read(QStringLiteral("mirelvane.cfg")).contains("ShowOrientation=0"));
    WindowFixture later("ShowOrientation=0\r\n");
    EXPECT_FALSE(Action(later.Window(), "acViewOrientation")->isChecked());
    EXPECT_TRUE(Child<TOrientationView>(later.Window(), "pbOrientation")->isHidden());

    // A settings file that cannot be written: said so, not kept silently.
    const QString cfg = r.f.Folder().Path(QStringLiteral("mirelvane.cfg"));
    ASSERT_TRUE(QFile::remove(cfg));
    ASSERT_TRUE(QDir().mkdir(cfg));
    MessageBoxAnswerer answerer;
    viewOrientation->trigger();
    ASSERT_EQ(answerer.seen().size(), 1);
    EXPECT_TRUE(answerer.seen()[0].text.startsWith("Cannot create file \"" + cfg + "\". "));
    EXPECT_TRUE(view->isVisible());
}
