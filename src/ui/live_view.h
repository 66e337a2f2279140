#pragma once

#include <QObject>
#include <QVector>
#include <bitset>
#include <functional>

#include "model/axis_limits.h"
#include "model/channels.h"
#include "session/measurement_listener.h"

class QAction;
class QBoxLayout;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QWidget;
class TChart;
class TChartSeries;
class TOrientationView;
class TValueListEditor;
class tRecord;
class tSettings;
struct tTimeRowTexts;

// The live view of the window: the master chart and the three page charts over the record,
// the value table, the channel list and the orientation view. It follows the stream (the time
// axes scroll with the last sample, the table and the orientation show it) and draws only the
// page in view, once per drain step. Its widgets are its own; the other parts reach the charts
// and the table through the calls below.
class TLiveView : public QObject, public tMeasurementListener {
    Q_OBJECT
public:
    // Where the view puts its widgets: the pages of the charts (the master chart's page is
    // hidden), the right panel's layout for the value table and the channel list, and the strip
    // under the charts for the orientation view.
    struct tPlaces {
        QTabWidget* pages = nullptr;
        QWidget* accGyro = nullptr;
        QWidget* accAng = nullptr;
        QWidget* gyroAng = nullptr;
        QWidget* master = nullptr;
        QBoxLayout* panel = nullptr;
        QBoxLayout* strip = nullptr;
    };
    // showAll: the window's show-all toggle, which the scrolling of the time axes follows.
    TLiveView(const tRecord& record, tSettings& settings, const QAction* showAll,
              const tPlaces& places, QObject* parent);
    ~TLiveView() override;

    // The charts in the order the session steps visit them: the master chart first, the page
    // of the derived channels last.
    QVector<TChart*> Charts() const;
    TChart* MasterChart() const;
    // The chart of the page in view.
    TChart* ShownChart() const;
    // The page of the derived channels and its chart, without series until some are on; the
    // page is hidden until then.
    QWidget* DerivedPage() const { return tsDerived_; }
    TChart* DerivedChart() const { return chDerived_; }
    TValueListEditor* ValueTable() const { return vleData_; }
    // The channels that are shown (checked in the channel list).
    std::bitset<kChannelCount> VisibleChannels() const;
    // The visible channels of the page in view, in the page's order.
    QVector<int> PageChannels() const;
    // Shows the channels of `shown` and hides the others, as the channel list does.
    void ShowChannels(const std::bitset<kChannelCount>& shown);

    // The nine channel rows of the value table from the sample at `index`.
    void ShowChannelRows(int index);
    // The time rows of the value table.
    void ShowTimeRows(const tTimeRowTexts& rows);
    // The orientation view shows the sample at `index` (nothing for one the record lacks).
    void ShowOrientationAt(int index);
    // The orientation view's menu action (acViewOrientation) and the setting it follows.
    QAction* OrientationAction() const { return acViewOrientation_; }
    void ApplyOrientationSetting();
    void RetranslateOrientation();

    // Repaints the chart of the page the user sees; the others are brought up to date when
    // their page is shown.
    void RepaintVisibleChart();
    // The same for a live tick: the series alone while the axes stay where they were.
    void RepaintLiveChart();
    // Every chart shows the first page of a new record, without review.
    void PrepareLiveCharts();
    // The charts of a record at rest from `first` on (an opened file).
    void ShowRecordFrom(double first);
    void ApplyVerticalLimits(const tAxisLimits& acc, const tAxisLimits& gyro);
    // The axes of one sensor after a range reply: the accelerations' or the rates'.
    void ApplySensorLimits(bool acceleration, const tAxisLimits& limits, double step);
    // The legends after the channel names changed.
    void RefreshLegends();
    // The channel list's captions (a language change), keeping the checks.
    void SyncChannelChecks();

    // Told when the shown channels or the page in view changed.
    std::function<void()> OnViewChanged;
    // Told on each drain step before the charts repaint, and after the channel rows showed the
    // sample at `index`: the derived channels follow the record there.
    std::function<void()> BeforeLiveRepaint;
    std::function<void(int index)> OnChannelRows;

    // tMeasurementListener
    void ChunkDecoded(const tMeasuredChunk& chunk) override;
    void ChunksDrained(const tLinkHealth& health) override;

private:
    void CreateCharts(const tPlaces& places);
    void CreateMasterChart(QWidget* page);
    void CreateDerivedChart();
    void CreatePageChart(TChart* chart, const int (&channels)[6], const QString (&titles)[3]);
    void CreateTable(QBoxLayout* panel);
    void CreateOrientation(QBoxLayout* strip);
    void ScrollTimeAxis(TChart* chart, double time);
    void ShowChunkEnd();
    void chSeriesClickCheck(QListWidgetItem* item);
    void chAllGetLegendText(TChart* chart, QString& text, int index);
    void acViewOrientationExecute();

    const tRecord& record_;
    tSettings& settings_;
    const QAction* showAll_;
    QTabWidget* pcChart_;
    TChart* chAll_ = nullptr;
    TChart* chAccGyro_ = nullptr;
    TChart* chAccAng_ = nullptr;
    TChart* chGyroAng_ = nullptr;
    QWidget* tsDerived_ = nullptr;
    TChart* chDerived_ = nullptr;
    TValueListEditor* vleData_ = nullptr;
    QListWidget* chSeries_ = nullptr;
    TOrientationView* pbOrientation_ = nullptr;
    QAction* acViewOrientation_ = nullptr;
    // The value table's rows of the channels, as found at its rows' version.
    int channelRows_[kChannelCount] = {};
    int channelRowsVersion_ = -1;
};
