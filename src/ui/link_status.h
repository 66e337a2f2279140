#pragma once

#include <QObject>
#include <QVector>

#include "session/measurement_listener.h"
#include "ui/time_marks.h"

class QBoxLayout;
class QLabel;
class QMainWindow;
class QStatusBar;
class QWidget;
class TChart;
class tRecord;

// The status bar of the window and what it and the charts say about the link to the ball: the
// five panels (0 the hints and notices, 1 the battery, 2 the switch-off countdown, 3 the port
// or the link's state, 4 the clock), the lost and damaged lines of the measurement, the notice
// over the charts when the ball was lost, came back or restarted its clock, the gap and restart
// marks on the charts, and the notice that the measurement is not being saved.
//
// The measurement notices a ball that vanishes, keeps the record, watches for the ball's return
// and counts the lines; this part only shows what it is told. It reads the gaps and restarts of
// the record on show, which it never changes.
class TLinkStatus : public QObject, public tMeasurementListener {
    Q_OBJECT
public:
    // Makes the window's status bar ("stbMain"). `charts` get the gap and restart marks. The
    // record and the charts outlive the part.
    TLinkStatus(QMainWindow& window, const tRecord& record, const QVector<TChart*>& charts);

    // Status panel 0..4, null for any other index: the other parts write the battery, the
    // countdown, the port and the clock there.
    QLabel* StatusPanel(int index) const;
    // A field of another part at the right end of the bar.
    void AddField(QWidget* field);
    void SetBarVisible(bool visible);
    // The clock panel keeps room for the clock's text in the bar's font, whatever the font.
    void stbMainResize();
    // Puts the link notice at the top of the column that holds the charts.
    void PlaceNotice(QBoxLayout* column);
    void Retranslate();

    // A new record's time base: no gap or restart marks, no notice, the new line counts shown.
    void Clear();
    // The record on show was replaced (read from a file): the marks are its own gaps and
    // restarts, not those of the measurement before.
    void ShowRecordMarks();
    // The restart and gap marks of the charts.
    const tTimeMarks& TimeMarks() const { return timeMarks_; }

    // tMeasurementListener
    void MeasurementStarted(const tMeasurementStart& start) override;
    void ChunksDrained(const tLinkHealth& health) override;
    void GapPlaced(double from, double to) override;
    void RestartPlaced(double at) override;
    void MeasurementStopped(const tStreamEnd& end) override;
    void BallLost(double at, bool watched) override;
    void BallReturned(bool continues, const tBallInfo& ball) override;
    void MeasurementContinued(double from) override;
    void JournalOpened(const QString& path) override;
    void JournalFailed(const QString& reason) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePanels();
    void ShowLostLines(const tLinkHealth& health);
    void ShowLinkNotice(const QString& text);

    const tRecord& record_;
    QVector<TChart*> charts_;
    QStatusBar* stbMain = nullptr;
    QLabel* panels_[5] = {};
    // A notice over the charts (a lost, returned or restarted ball); hidden without one.
    QLabel* lbLinkNotice = nullptr;
    // The lost and damaged lines of the measurement, in the status bar.
    QLabel* lbLostLines = nullptr;
    tTimeMarks timeMarks_;
    // The counts shown last, for a new language.
    tLinkHealth health_;
    // Panel 0 says that the measurement is not being saved.
    bool journalNoticeShown_ = false;
};
