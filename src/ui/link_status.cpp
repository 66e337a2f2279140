#include "ui/link_status.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "base/builtin_texts.h"
#include "model/number_format.h"
#include "model/record.h"
#include "ui/chart.h"

namespace {
QString SecondsText(double seconds) { return FormatFixed(seconds, 3); }

QString Text(const char* name) { return LangConst(QLatin1String(name)); }

int ClockWidth(const QFont& font) {
    return int(QFontMetrics(font).horizontalAdvance(QStringLiteral(" 88:88:88 ")) * 1.5);
}

// A panel of fixed size takes a new text without a new layout of the bar, which would paint
// the whole bar again: the clock's text changes every second.
void FixHeight(QLabel* panel) {
    const QMargins frame = panel->contentsMargins();
    panel->setFixedHeight(panel->fontMetrics().height() + 2 * panel->margin() + frame.top() +
                          frame.bottom());
}

QLabel* MakePanel(QStatusBar* bar, int width, Qt::Alignment alignment) {
    auto* panel = new QLabel(bar);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    if (width > 0) panel->setFixedWidth(width);
    FixHeight(panel);
    return panel;
}
}  // namespace

TLinkStatus::TLinkStatus(QMainWindow& window, const tRecord& record,
                         const QVector<TChart*>& charts)
    : QObject(&window), record_(record), charts_(charts) {
    setObjectName(QStringLiteral("linkStatus"));
    stbMain = window.statusBar();
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(true);
    CreatePanels();

    lbLostLines = new QLabel(stbMain);
    lbLostLines->setObjectName(QStringLiteral("lbLostLines"));
    lbLostLines->hide();
    // Left of the battery panel: after the hint area, before the permanent panels.
    stbMain->insertPermanentWidget(1, lbLostLines);

    lbLinkNotice = new QLabel(&window);
    lbLinkNotice->setObjectName(QStringLiteral("lbLinkNotice"));
    lbLinkNotice->setWordWrap(true);
    lbLinkNotice->setMargin(4);
    lbLinkNotice->setStyleSheet(
        QStringLiteral("QLabel { background: #fff4c2; border: 1px solid #d8b540; }"));
    lbLinkNotice->hide();
}

void TLinkStatus::CreatePanels() {
    panels_[0] = MakePanel(stbMain, 0, Qt::AlignLeft);
    panels_[1] = MakePanel(stbMain, 100, Qt::AlignHCenter);
    panels_[2] = MakePanel(stbMain, 75, Qt::AlignHCenter);
    panels_[3] = MakePanel(stbMain, 100, Qt::AlignLeft);
    panels_[4] = MakePanel(stbMain, ClockWidth(stbMain->font()), Qt::AlignLeft);
    // Panel 0 is the hint area: the bar shows hints over it, and the other panels stay.
    panels_[0]->setFrameShape(QFrame::NoFrame);
    stbMain->addWidget(panels_[0], 1);
    for (int i = 1; i < 5; ++i) {
        panels_[i]->setObjectName(QStringLiteral("stbMainPanel%1").arg(i));
        stbMain->addPermanentWidget(panels_[i]);
    }
    panels_[0]->setObjectName(QStringLiteral("stbMainPanel0"));
    stbMain->installEventFilter(this);
}

void TLinkStatus::stbMainResize() {
    const int width = ClockWidth(stbMain->font());
    // Panel 0 takes what the others leave, as the bar's stretching widget.
    if (panels_[4]->width() != width) panels_[4]->setFixedWidth(width);
    for (QLabel* panel : panels_) FixHeight(panel);
}

bool TLinkStatus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stbMain &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        stbMainResize();
    return QObject::eventFilter(watched, event);
}

QLabel* TLinkStatus::StatusPanel(int index) const {
    return index >= 0 && index < 5 ? panels_[index] : nullptr;
}

void TLinkStatus::AddField(QWidget* field) { stbMain->addPermanentWidget(field); }

void TLinkStatus::SetBarVisible(bool visible) { stbMain->setVisible(visible); }

void TLinkStatus::PlaceNotice(QBoxLayout* column) { column->insertWidget(0, lbLinkNotice); }

void TLinkStatus::Retranslate() {
    if (!lbLostLines->isHidden()) ShowLostLines(health_);
}

void TLinkStatus::Clear() {
    timeMarks_.Clear();
    lbLinkNotice->hide();
    ShowLostLines(tLinkHealth());
    lbLostLines->show();
}

void TLinkStatus::ShowRecordMarks() {
    timeMarks_.Clear();
    for (const tRecord::tGap& gap : record_.Gaps())
        timeMarks_.AddGap(charts_, gap.from, gap.to, Text("LC_GAP_MARK"));
    for (const double at : record_.Restarts())
        timeMarks_.AddRestart(charts_, at, Text("LC_RESTART_MARK"));
}

void TLinkStatus::MeasurementStarted(const tMeasurementStart&) { Clear(); }

void TLinkStatus::ChunksDrained(const tLinkHealth& health) { ShowLostLines(health); }

void TLinkStatus::MeasurementStopped(const tStreamEnd& end) { ShowLostLines(end.health); }

void TLinkStatus::ShowLostLines(const tLinkHealth& health) {
    health_ = health;
    QString text = Text("LC_LOST_LINES").arg(health.lostLines);
    if (health.damagedLines > 0)
        text += QStringLiteral(", ") + Text("LC_DAMAGED_LINES").arg(health.damagedLines);
    if (lbLostLines->text() != text) lbLostLines->setText(text);
}

void TLinkStatus::ShowLinkNotice(const QString& text) {
    lbLinkNotice->setText(text);
    lbLinkNotice->show();
}

void TLinkStatus::GapPlaced(double from, double to) {
    timeMarks_.AddGap(charts_, from, to, Text("LC_GAP_MARK"));
}

void TLinkStatus::RestartPlaced(double at) {
    timeMarks_.AddRestart(charts_, at, Text("LC_RESTART_MARK"));
    ShowLinkNotice(Text("LC_BALL_RESTART_NOTICE").arg(SecondsText(at)));
}

// The measurement stopped and kept the record; the ball is gone and perhaps watched for.
void TLinkStatus::BallLost(double at, bool) {
    panels_[3]->setText(Text("LC_LINK_LOST"));
    ShowLinkNotice(Text("LC_LINK_LOST_NOTICE").arg(SecondsText(at)));
}

void TLinkStatus::BallReturned(bool, const tBallInfo& ball) { panels_[3]->setText(ball.port); }

void TLinkStatus::MeasurementContinued(double from) {
    ShowLinkNotice(Text("LC_LINK_BACK_NOTICE").arg(SecondsText(from)));
}

void TLinkStatus::JournalOpened(const QString&) {
    if (journalNoticeShown_) panels_[0]->clear();
    journalNoticeShown_ = false;
}

void TLinkStatus::JournalFailed(const QString&) {
    journalNoticeShown_ = true;
    panels_[0]->setText(Text("LC_RECORD_NOT_SAVED"));
}
