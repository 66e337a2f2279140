#pragma once

#include <QObject>
#include <QStringList>
#include <QVector>
#include <memory>

#include "analysis/derived_channels.h"
#include "session/measurement.h"

class QAction;
class QTabWidget;
class TChart;
class TLiveView;
class TReviewPart;
class TfmDerived;
class tSettings;

// The derived channels in the window: their dialog (View → Derived channels), their chart page
// "Derived", their rows in the value table and their columns in the export. The values are the
// tDerivedChannels' of the window's record; this part keeps them up to the record (on each
// drain step before the charts repaint, causal while samples come), to the time origin (the
// velocities start there) and to the review (zero-phase once the record rests), and shows them.
// The definitions live in the settings (DerivedChannels).
class TDerivedPart : public QObject, public tMeasurementListener {
    Q_OBJECT
public:
    TDerivedPart(tDerivedChannels& derived, tMeasurement& session, tSettings& settings,
                 TLiveView& view, TReviewPart& review, QTabWidget* pages, QObject* parent);
    ~TDerivedPart() override;

    tDerivedChannels& Derived() const { return derived_; }
    TChart* Chart() const;

    // Replaces the derived channels. A list the model refuses changes nothing and gives its
    // error; an accepted one is drawn, listed and, with `save`, kept in the settings.
    tDefinitionError SetDefinitions(const QVector<tDerivedDef>& defs, bool save = true);
    // The channels the settings keep, as at start. A definition the model refuses (a setting
    // edited by hand) is left out, and the others stay.
    void ApplySettings();
    // Brings the values up to the record, the origin and the mode, and shows them.
    void Refresh();
    void Retranslate();

    // The dialog over the channels in force; OK applies its list through SetDefinitions.
    std::unique_ptr<TfmDerived> MakeDialog(QWidget* parent);
    void acViewDerivedExecute(QWidget* parent);

    // The value table's row of derived channel d ("name, unit").
    QString RowKey(int d) const;

    // tMeasurementListener
    void MeasurementStarted(const tMeasurementStart& start) override;
    void MeasurementStopped(const tStreamEnd& end) override;

private:
    // Brings the values up; true when samples that were computed before changed.
    bool UpdateValues();
    void LiveTick();
    void Rebuild();
    void RebuildSeries();
    void SyncRows();
    void ShowRows(int index);
    void FitValueAxes(bool anew);
    void RepaintIfShown();

    tDerivedChannels& derived_;
    tMeasurement& session_;
    tSettings& settings_;
    TLiveView& view_;
    TReviewPart& review_;
    QTabWidget* pages_;
    // What the values were computed for, to tell when they all change.
    bool live_ = false;
    int origin_ = -1;
    quint64 version_ = ~quint64(0);
    // The value table's rows of the channels, as added, and where they were found.
    QStringList rowKeys_;
    QVector<int> rows_;
    int rowsVersion_ = -1;
    // The values each value axis has to show, gathered up to sample fitted_.
    struct tAxisData {
        double low = 0, high = 0;
        bool any = false;
    } axisData_[2];
    int fitted_ = 0;
};
