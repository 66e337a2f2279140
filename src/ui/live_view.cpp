// The live view: the charts over the record, the value table, the channel list and the
// orientation view.
#include "ui/live_view.h"

#include <QAction>
#include <QBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>

#include "app/number_settings.h"
#include "app/settings.h"
#include "base/builtin_texts.h"
#include "model/channel_captions.h"
#include "model/chart_rules.h"
#include "model/number_format.h"
#include "model/record.h"
#include "ui/chart.h"
#include "ui/handler_error.h"
#include "ui/orientation_view.h"
#include "ui/value_list_editor.h"

namespace {
struct tChannelLook {
    const char* master;
    const char* title;
    QColor colour;
    bool masterOnRight;
};

const tChannelLook kChannels[kChannelCount] = {
    {"Series1", "AccX", QColor(255, 0, 0), false},    {"Series2", "AccY", QColor(0, 255, 0), false},
    {"Series3", "AccZ", QColor(0, 80, 255), false},   {"Series4", "GyroX", QColor(128, 0, 0), true},
    {"Series5", "GyroY", QColor(0, 128, 0), true},    {"Series6", "GyroZ", QColor(0, 0, 128), true},
    {"Series7", "Roll", QColor(255, 0, 128), false},  {"Series8", "Pitch", QColor(64, 128, 128), false},
    {"Series9", "Yaw", QColor(0, 0, 255), false},
};

// The ranges of the window definition, shown until a range reply or a Start sets the limits.
constexpr double kAccDesign[2] = {-80.01, 80.0};
constexpr double kGyroDesign[2] = {-2000.01, 2000.0};
constexpr double kAngleDesign[2] = {-360.01, 360.0};
constexpr double kAccStep = 20, kGyroStep = 500, kAngleStep = 90, kTimeStep = 5;

const char* const kAccGyroNames[6] = {"sAccX_AccGyro",  "sAccY_AccGyro",  "sAccZ_AccGyro",
                                      "sGyroX_AccGyro", "sGyroY_AccGyro", "sGyroZ_AccGyro"};
const char* const kAccAngNames[6] = {"sAccX_AccAng", "sAccY_AccAng", "sAccZ_AccAng",
                                     "sAngR_AccAng", "sAngP_AccAng", "sAngY_AccAng"};
const char* const kGyroAngNames[6] = {"sGyroX_GyroAng", "sGyroY_GyroAng", "sGyroZ_GyroAng",
                                      "sAngR_GyroAng",  "sAngP_GyroAng",  "sAngY_GyroAng"};

const QString kShowOrientation = QStringLiteral("ShowOrientation");
constexpr int kOrientationSize = 150;

TChart* MakeChart(QWidget* page, const char* name) {
    auto* chart = new TChart(QLatin1String(name), page);
    page->layout()->addWidget(chart);
    return chart;
}

void SetVertical(QCPAxis* axis, const double (&range)[2], double step) {
    TChart::SetAxis(axis, range[0], range[1], step);
}
}  // namespace

TLiveView::TLiveView(const tRecord& record, tSettings& settings, const QAction* showAll,
                     const tPlaces& places, QObject* parent)
    : QObject(parent), record_(record), settings_(settings), showAll_(showAll),
      pcChart_(places.pages) {
    setObjectName(QStringLiteral("LiveView"));
    CreateCharts(places);
    CreateTable(places.panel);
    CreateOrientation(places.strip);
    // A page that comes into view shows what was recorded while it was hidden.
    connect(pcChart_, &QTabWidget::currentChanged, this, [this] {
        RepaintVisibleChart();
        if (OnViewChanged) OnViewChanged();
    });
}

TLiveView::~TLiveView() = default;

void TLiveView::CreateCharts(const tPlaces& places) {
    CreateMasterChart(places.master);
    chAccGyro_ = MakeChart(places.accGyro, "chAccGyro");
    chAccAng_ = MakeChart(places.accAng, "chAccAng");
    chGyroAng_ = MakeChart(places.gyroAng, "chGyroAng");
    CreatePageChart(chAccGyro_, {0, 1, 2, 3, 4, 5},
                    {QStringLiteral("a, м/с^2"), QStringLiteral("Угловая скорость, °/сек"),
                     QStringLiteral("t, с")});
    CreatePageChart(chAccAng_, {0, 1, 2, 6, 7, 8},
                    {QStringLiteral("a, м/с^2"), QStringLiteral("Угол, °"), QStringLiteral("t, с")});
    CreatePageChart(chGyroAng_, {3, 4, 5, 6, 7, 8},
                    {QStringLiteral("Угловая скорость, °/сек"), QStringLiteral("Угол, °"),
                     QStringLiteral("t, c")});
    SetVertical(chAccGyro_->LeftAxis(), kAccDesign, kAccStep);
    SetVertical(chAccGyro_->RightAxis(), kGyroDesign, kGyroStep);
    SetVertical(chAccAng_->LeftAxis(), kAccDesign, kAccStep);
    SetVertical(chAccAng_->RightAxis(), kAngleDesign, kAngleStep);
    SetVertical(chGyroAng_->LeftAxis(), kGyroDesign, kGyroStep);
    SetVertical(chGyroAng_->RightAxis(), kAngleDesign, kAngleStep);
    CreateDerivedChart();
    for (TChart* chart : Charts()) {
        chart->SetLegendTextHandler(
            [this](TChart* c, QString& text, int index) { chAllGetLegendText(c, text, index); });
        chart->RefreshLegend();
    }
}

void TLiveView::CreateMasterChart(QWidget* page) {
    chAll_ = MakeChart(page, "chAll");
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const tChannelLook& look = kChannels[channel];
        chAll_->AddSeries(QLatin1String(look.master), QLatin1String(look.title), look.colour,
                          look.masterOnRight, record_, channel);
    }
    chAll_->SetLegendFramed(true);
    SetVertical(chAll_->LeftAxis(), kAccDesign, kAccStep);
    SetVertical(chAll_->RightAxis(), kGyroDesign, kGyroStep);
    TChart::SetAxis(chAll_->BottomAxis(), TimeWindow.Min, TimeWindow.Max, kTimeStep);
}

// The derived channels' page goes after the others; their part fills it and shows it.
void TLiveView::CreateDerivedChart() {
    tsDerived_ = new QWidget(pcChart_);
    tsDerived_->setObjectName(QStringLiteral("tsDerived"));
    auto* layout = new QVBoxLayout(tsDerived_);
    layout->setContentsMargins(0, 0, 0, 0);
    pcChart_->setTabVisible(pcChart_->addTab(tsDerived_, QString()), false);
    chDerived_ = MakeChart(tsDerived_, "chDerived");
    chDerived_->SetLegendFramed(false);
    TChart::SetAxis(chDerived_->BottomAxis(), TimeWindow.Min, TimeWindow.Max, kTimeStep);
}

// A page chart: three channels on the left axis, three on the right, each series drawing its
// channel of the record, as the master chart's series do.
void TLiveView::CreatePageChart(TChart* chart, const int (&channels)[6],
                                const QString (&titles)[3]) {
    const char* const* names = chart == chAccGyro_ ? kAccGyroNames
                               : chart == chAccAng_ ? kAccAngNames
                                                    : kGyroAngNames;
    for (int i = 0; i < 6; ++i) {
        const int channel = channels[i];
        chart->AddSeries(QLatin1String(names[i]), chAll_->Series(channel)->Title(),
                         kChannels[channel].colour, i >= 3, record_, channel);
    }
    chart->SetLegendFramed(false);
    TChart::SetAxisTitle(chart->LeftAxis(), titles[0]);
    TChart::SetAxisTitle(chart->RightAxis(), titles[1]);
    TChart::SetAxisTitle(chart->BottomAxis(), titles[2]);
    TChart::SetAxis(chart->BottomAxis(), TimeWindow.Min, TimeWindow.Max, kTimeStep);
}

void TLiveView::CreateTable(QBoxLayout* panel) {
    QWidget* owner = panel->parentWidget();
    vleData_ = new TValueListEditor(owner);
    vleData_->setObjectName(QStringLiteral("vleData"));
    vleData_->SetTitleCaptions(QStringLiteral("Параметр"), QStringLiteral("Значение"));
    QStringList rows;
    for (int k = 0; k < kChannelCount; ++k) rows << ChannelRowKey(k);
    vleData_->SetRows(rows << TimeOriginRowKey() << TimeRowKey() << TimeSpanRowKey());
    vleData_->SetColumnWidths(77, 100);
    panel->addWidget(vleData_, 3);

    chSeries_ = new QListWidget(owner);
    chSeries_->setObjectName(QStringLiteral("chSeries"));
    QFont bold = chSeries_->font();
    bold.setBold(true);
    chSeries_->setFont(bold);
    for (int k = 0; k < kChannelCount; ++k) {
        auto* item = new QListWidgetItem(ChannelListCaption(k), chSeries_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    connect(chSeries_, &QListWidget::itemChanged, this, &TLiveView::chSeriesClickCheck);
    panel->addWidget(chSeries_, 2);
}

void TLiveView::CreateOrientation(QBoxLayout* strip) {
    acViewOrientation_ = new QAction(QStringLiteral("&Ориентация"), this);
    acViewOrientation_->setObjectName(QStringLiteral("acViewOrientation"));
    acViewOrientation_->setProperty("Category", QStringLiteral("View"));
    acViewOrientation_->setToolTip(QStringLiteral("Показать/спрятать ориентацию мяча"));
    acViewOrientation_->setStatusTip(acViewOrientation_->toolTip());
    acViewOrientation_->setProperty("ImageIndex", -1);
    acViewOrientation_->setCheckable(true);
    acViewOrientation_->setChecked(true);
    connect(acViewOrientation_, &QAction::triggered, this, &TLiveView::acViewOrientationExecute);
    pbOrientation_ = new TOrientationView(strip->parentWidget());
    pbOrientation_->setObjectName(QStringLiteral("pbOrientation"));
    pbOrientation_->setFixedSize(kOrientationSize, kOrientationSize);
    strip->addWidget(pbOrientation_, 0, Qt::AlignBottom);
}

QVector<TChart*> TLiveView::Charts() const {
    return {chAll_, chAccGyro_, chAccAng_, chGyroAng_, chDerived_};
}

TChart* TLiveView::MasterChart() const { return chAll_; }

TChart* TLiveView::ShownChart() const {
    for (TChart* chart : Charts())
        if (chart != chAll_ && chart->parentWidget() == pcChart_->currentWidget()) return chart;
    return chAll_;
}

std::bitset<kChannelCount> TLiveView::VisibleChannels() const {
    std::bitset<kChannelCount> shown;
    for (int k = 0; k < kChannelCount; ++k) shown[k] = chAll_->Series(k)->visible();
    return shown;
}

QVector<int> TLiveView::PageChannels() const {
    QVector<int> channels;
    const TChart* shown = ShownChart();
    for (int i = 0; i < shown->SeriesCount(); ++i) {
        const TChartSeries* series = shown->Series(i);
        if (series->visible()) channels << series->Tag();
    }
    return channels;
}

void TLiveView::ShowChannels(const std::bitset<kChannelCount>& shown) {
    {
        const QSignalBlocker blocker(chSeries_);
        for (int k = 0; k < kChannelCount && k < chSeries_->count(); ++k)
            chSeries_->item(k)->setCheckState(shown[k] ? Qt::Checked : Qt::Unchecked);
    }
    chSeriesClickCheck(nullptr);
}

// The record filler has put the chunk's samples on the record already.
void TLiveView::ChunkDecoded(const tMeasuredChunk& chunk) {
    if (!chunk.MovesTimeAxes()) return;
    for (TChart* chart : Charts()) ScrollTimeAxis(chart, chunk.time);
    ShowChunkEnd();
}

void TLiveView::ChunksDrained(const tLinkHealth&) {
    if (BeforeLiveRepaint) BeforeLiveRepaint();
    RepaintLiveChart();
}

void TLiveView::ShowChunkEnd() {
    ShowChannelRows(record_.Count() - 1);
    ShowOrientationAt(record_.Count() - 1);
}

void TLiveView::ShowChannelRows(int index) {
    // The channels' rows are looked up again only when the table's rows changed.
    if (channelRowsVersion_ != vleData_->RowsVersion()) {
        for (int k = 0; k < kChannelCount; ++k)
            channelRows_[k] = vleData_->FindRow(ChannelRowKey(k));
        channelRowsVersion_ = vleData_->RowsVersion();
    }
    if (index < 0 || index >= record_.Count()) return;
    vleData_->BeginUpdate();
    for (int k = 0; k < kChannelCount; ++k) {
        if (!chAll_->Series(k)->visible()) continue;
        const QString text = FormatFixed(record_.Value(k, index), ChannelRowDecimals(k));
        if (channelRows_[k] >= 0)
            vleData_->SetValueAt(channelRows_[k], text);
        else
            vleData_->SetValue(ChannelRowKey(k), text);  // adds the row
    }
    if (OnChannelRows) OnChannelRows(index);
    vleData_->EndUpdate();
}

void TLiveView::ShowTimeRows(const tTimeRowTexts& rows) {
    vleData_->SetValue(TimeOriginRowKey(), rows.t0);
    vleData_->SetValue(TimeRowKey(), rows.t);
    vleData_->SetValue(TimeSpanRowKey(), rows.dt);
}

void TLiveView::ShowOrientationAt(int index) {
    if (index < 0 || index >= record_.Count()) return;
    pbOrientation_->SetAngles(record_.Value(6, index), record_.Value(7, index),
                              record_.Value(8, index));
}

void TLiveView::ApplyOrientationSetting() {
    const bool shown = ReadNumberSetting(settings_, "ShowOrientation") != 0;
    acViewOrientation_->setChecked(shown);
    pbOrientation_->setVisible(shown);
}

void TLiveView::RetranslateOrientation() {
    pbOrientation_->setAccessibleName(LangConst(QStringLiteral("LC_ORIENTATION")));
}

void TLiveView::acViewOrientationExecute() {
    const bool shown = acViewOrientation_->isChecked();
    pbOrientation_->setVisible(shown);
    settings_.SetSettingByName(kShowOrientation, shown ? QStringLiteral("1") : QStringLiteral("0"));
    // The view stays as chosen for this run; the user learns when it will not last.
    SaveSettingsOrShowError(settings_);
}

void TLiveView::ScrollTimeAxis(TChart* chart, double time) {
    try {
        const QCPRange current = chart->BottomAxis()->range();
        const tAxisChange change =
            ::ScrollTimeAxis(tTimeRange{current.lower, current.upper}, time,
                             showAll_->isChecked(), tTimeRange{TimeWindow.Min, TimeWindow.Max});
        if (change.kind == tAxisChange::Automatic) {
            chart->SetTimeAxisAutomatic(true);
        } else if (change.kind == tAxisChange::Fixed) {
            chart->SetTimeAxisAutomatic(false);
            chart->BottomAxis()->setRange(change.range.lower, change.range.upper);
        }
    } catch (...) {
        // A time axis that cannot move leaves the samples recorded; the next chunk tries again.
    }
}

void TLiveView::PrepareLiveCharts() {
    for (TChart* chart : Charts()) {
        chart->SetTimeAxisAutomatic(false);
        chart->BottomAxis()->setRange(TimeWindow.Min, TimeWindow.Max);
    }
}

void TLiveView::ShowRecordFrom(double first) {
    for (TChart* chart : Charts()) chart->BottomAxis()->setRange(first, first + TimeWindow.Width());
    if (record_.Count() > 0) ShowChannelRows(record_.Count() - 1);
}

void TLiveView::ApplyVerticalLimits(const tAxisLimits& acc, const tAxisLimits& gyro) {
    chAll_->LeftAxis()->setRange(acc.Min, acc.Max);
    chAll_->RightAxis()->setRange(gyro.Min, gyro.Max);
    chAccGyro_->LeftAxis()->setRange(acc.Min, acc.Max);
    chAccGyro_->RightAxis()->setRange(gyro.Min, gyro.Max);
    chAccAng_->LeftAxis()->setRange(acc.Min, acc.Max);
    chAccAng_->RightAxis()->setRange(AngleLimits.Min, AngleLimits.Max);
    chGyroAng_->LeftAxis()->setRange(gyro.Min, gyro.Max);
    chGyroAng_->RightAxis()->setRange(AngleLimits.Min, AngleLimits.Max);
}

void TLiveView::ApplySensorLimits(bool acceleration, const tAxisLimits& limits, double step) {
    const QVector<QCPAxis*> axes =
        acceleration
            ? QVector<QCPAxis*>{chAll_->LeftAxis(), chAccGyro_->LeftAxis(), chAccAng_->LeftAxis()}
            : QVector<QCPAxis*>{chAll_->RightAxis(), chAccGyro_->RightAxis(),
                                chGyroAng_->LeftAxis()};
    for (QCPAxis* axis : axes) TChart::SetAxis(axis, limits.Min, limits.Max, step);
    RepaintVisibleChart();
}

void TLiveView::chSeriesClickCheck(QListWidgetItem*) {
    bool visible[kChannelCount] = {};
    int checked = 0;
    for (int k = 0; k < kChannelCount && k < chSeries_->count(); ++k) {
        visible[k] = chSeries_->item(k)->checkState() == Qt::Checked;
        checked += visible[k] ? 1 : 0;
    }
    {
        // Changing the boxes' flags reports as an item change; it must not come back here.
        const QSignalBlocker blocker(chSeries_);
        for (int k = 0; k < chSeries_->count(); ++k) {
            QListWidgetItem* item = chSeries_->item(k);
            const bool lastOne = checked == 1 && k < kChannelCount && visible[k];
            item->setFlags(lastOne ? Qt::ItemIsUserCheckable
                                   : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        }
    }
    for (TChart* chart : Charts()) {
        for (int i = 0; i < chart->SeriesCount(); ++i) {
            TChartSeries* series = chart->Series(i);
            if (!series->IsDerived()) series->setVisible(visible[series->Tag()]);
        }
        chart->RefreshLegend();
    }
    RepaintVisibleChart();
    if (OnViewChanged) OnViewChanged();
}

void TLiveView::chAllGetLegendText(TChart* chart, QString& text, int index) {
    if (index < 0 || index >= chart->SeriesCount()) return;
    int seen = -1;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* series = chart->Series(i);
        if (!series->visible() || ++seen != index) continue;
        if (!series->IsDerived()) text = ChannelNames[series->Tag()];
        return;
    }
}

void TLiveView::RefreshLegends() {
    for (TChart* chart : Charts()) chart->RefreshLegend();
    RepaintVisibleChart();
}

// A translation gives the channel list new, unchecked boxes; the charts know which are shown.
void TLiveView::SyncChannelChecks() {
    const QSignalBlocker blocker(chSeries_);
    for (int i = 0; i < chAll_->SeriesCount() && i < chSeries_->count(); ++i)
        chSeries_->item(i)->setCheckState(chAll_->Series(i)->visible() ? Qt::Checked
                                                                        : Qt::Unchecked);
}

void TLiveView::RepaintVisibleChart() {
    QWidget* page = pcChart_->currentWidget();
    for (TChart* chart : Charts()) {
        if (chart->parentWidget() == page) chart->replot(QCustomPlot::rpQueuedReplot);
    }
}

void TLiveView::RepaintLiveChart() {
    QWidget* page = pcChart_->currentWidget();
    for (TChart* chart : Charts()) {
        if (chart->parentWidget() == page) chart->ReplotSeries();
    }
}
