// What the live view paints again while it streams: only what a user can see change.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "model/record.h"
#include "ui/link_status.h"
#include "ui/orientation_view.h"

namespace {
// The paint events one widget gets, with their rectangles.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

// Paints `marker` again and waits until it has painted: whatever else of the window was
// waiting for a repaint is painted in the same step.
bool PaintThrough(QWidget* marker, PaintLog& markerLog) {
    const size_t before = markerLog.rects.size();
    marker->update();
    return QTest::qWaitFor([&] { return markerLog.rects.size() > before; });
}
}  // namespace

TEST(Repaints, TheOrientationViewOnlyForAVisibleMoveAndTheStatusBarOnlyUnderAChangedPanel) {
    QMainWindow window;
    auto* centre = new QWidget(&window);
    auto* column = new QVBoxLayout(centre);
    auto* view = new TOrientationView(centre);
    view->setFixedSize(150, 150);
    auto* marker = new QWidget(centre);
    marker->setFixedSize(20, 20);
    column->addWidget(view);
    column->addWidget(marker);
    window.setCentralWidget(centre);
    const tRecord record;
    TLinkStatus status(window, record, {});
    window.resize(700, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintLog viewPaints(view), markerPaints(marker), barPaints(window.statusBar());
    view->SetAngles(10, 20, 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewPaints.rects.empty(); }));

    // A ball at rest: its angles change in their last digits, the picture by far less than a
    // pixel.
    viewPaints.rects.clear();
    view->SetAngles(10.001, 19.999, 30.002);
    ASSERT_TRUE(PaintThrough(marker, markerPaints));
    EXPECT_TRUE(viewPaints.rects.empty());
    EXPECT_DOUBLE_EQ(view->Roll(), 10.001);  // the angles are kept all the same
    // A turn of a degree moves the axes' ends by about a pixel.
    view->SetAngles(11, 20, 30);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewPaints.rects.empty(); }));

    // The clock's new second: its panel alone, not the whole bar behind all five.
    QLabel* clock = status.StatusPanel(4);
    clock->setText(QStringLiteral("12:00:00"));
    ASSERT_TRUE(PaintThrough(marker, markerPaints));
    barPaints.rects.clear();
    clock->setText(QStringLiteral("12:00:01"));
    ASSERT_TRUE(PaintThrough(marker, markerPaints));
    const QRect panel = clock->geometry();
    for (const QRect& painted : barPaints.rects)
        EXPECT_TRUE(panel.contains(painted)) << painted.x() << "," << painted.width();
}
