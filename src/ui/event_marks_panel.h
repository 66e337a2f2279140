#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

#include "session/measurement_listener.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class TChart;
class tMeasurement;
class tRecord;
class tSettings;

// The event marks of the record on show: "now" marked while measuring (acDeviceMark, Alt+M), a
// label typed or picked without stopping anything (acDeviceMarkLabel, Alt+L), the list of them
// beside the charts, and the line of each mark on every chart. In review a mark of the list
// moves the cursor or the time origin to it.
//
// The marks are the record's (tRecord::EventMarks(), filled by the record filler while measuring
// and by the reader when a file is opened): the panel keeps no copy, it shows them and asks the
// measurement to place and relabel them. It must be added as a listener of the measurement after
// the record filler, so that a mark is on the record when the panel hears of it.
class TEventMarksPanel : public QWidget, public tMeasurementListener {
    Q_OBJECT
public:
    // What the panel asks of the other parts of the window.
    struct tWiring {
        // True when a stopped record is on show whose cursor may move.
        std::function<bool()> canReview;
        // Places the cursor, or the time origin, at sample `index` of the record on show.
        std::function<void(int index, bool origin)> placeReviewMarker;
    };

    // `mark` and `markLabel` are the window's actions acDeviceMark and acDeviceMarkLabel: the
    // panel runs them (each one's rule right before its command). `charts` get a layer that
    // draws the marks. Everything given outlives the panel.
    TEventMarksPanel(tMeasurement& session, tRecord& record, tSettings& settings, QAction* mark,
                     QAction* markLabel, const QVector<TChart*>& charts, tWiring wiring,
                     QWidget* parent);

    // The enabling rules of the two actions, for the window's idle step.
    void UpdateActions();
    void Retranslate();
    // The record on show was read from a file: its marks are listed, and they are its own, so a
    // new label no longer goes to the measurement.
    void ShowOpenedRecord();

    void acDeviceMarkExecute();
    void acDeviceMarkUpdate();
    void acDeviceMarkLabelExecute();
    void acDeviceMarkLabelUpdate();
    // Asks for the label of mark `number` without stopping anything ("dlgMarkLabel").
    void AskMarkLabel(int number);
    // The labels used last, the newest first.
    QStringList RecentMarkLabels() const;

    // tMeasurementListener
    void MeasurementStarted(const tMeasurementStart& start) override;
    void MarkPlaced(const tEventMark& mark) override;
    void MarkLabelled(const tEventMark& mark) override;

private:
    void BindAction(QAction* action, void (TEventMarksPanel::*update)(),
                    void (TEventMarksPanel::*execute)());
    void ListAll();
    void ShowMark(int number);
    void RedrawCharts();
    void ApplyMarkLabel(int number, const QString& typed);
    void RememberLabel(const QString& label);
    void ShowMarkMenu(const QPoint& at);
    void SetReviewMarkerAtMark(QListWidgetItem* item, bool origin);

    tMeasurement& session_;
    tRecord& record_;
    tSettings& settings_;
    QVector<TChart*> charts_;
    tWiring wiring_;
    QAction* acDeviceMark;
    QAction* acDeviceMarkLabel;
    QLabel* lbEventMarks = nullptr;
    // One item per mark, in time order; an item's Qt::UserRole is the mark's number.
    QListWidget* lwEventMarks = nullptr;
    // The record on show is the measurement's (not one opened from a file): its marks are
    // labelled through the measurement, which journals the label.
    bool measured_ = true;
};
