// The derived channels in the window: the page of their chart, their rows in the value table,
// their columns in the export, their dialog and their setting.
#include "ui/derived_part.h"

#include <QTabWidget>
#include <cmath>

#include "app/log_file.h"
#include "app/settings.h"
#include "base/builtin_texts.h"
#include "model/number_format.h"
#include "model/record.h"
#include "ui/chart.h"
#include "ui/derived_dialog.h"
#include "ui/handler_error.h"
#include "ui/live_view.h"
#include "ui/review_part.h"
#include "ui/value_list_editor.h"

namespace {
const QString kSetting = QStringLiteral("DerivedChannels");
constexpr int kRowDecimals = 2;

// The range a value axis takes to show values from `low` to `high` with a margin: a wide one
// while samples come, so that a growing channel moves the axis seldom.
QCPRange PaddedRange(double low, double high, bool live) {
    const double span = high - low;
    const double pad = span > 0 ? span * (live ? 0.25 : 0.05) : std::max(1.0, std::abs(high) * 0.1);
    return QCPRange(low - pad, high + pad);
}
}  // namespace

TDerivedPart::TDerivedPart(tDerivedChannels& derived, tMeasurement& session, tSettings& settings,
                           TLiveView& view, TReviewPart& review, QTabWidget* pages,
                           QObject* parent)
    : QObject(parent), derived_(derived), session_(session), settings_(settings), view_(view),
      review_(review), pages_(pages) {
    setObjectName(QStringLiteral("DerivedPart"));
    // The export writes every derived channel after the nine; a sample the values have not
    // reached yet is an empty cell.
    review_.SetExtraColumns(&derived_);
    // The origin moved, a record was opened, the measurement stopped: the review's markers
    // changed, and the velocities start at the origin.
    review_.AddSpanHook([this] { Refresh(); });
    view_.BeforeLiveRepaint = [this] { LiveTick(); };
    view_.OnChannelRows = [this](int index) { ShowRows(index); };
}

// The window's other parts go before this one, and take their hooks with them.
TDerivedPart::~TDerivedPart() = default;

TChart* TDerivedPart::Chart() const { return view_.DerivedChart(); }

QString TDerivedPart::RowKey(int d) const {
    const QString unit = derived_.ChannelUnit(kChannelCount + d);
    const QString name = derived_.ChannelName(kChannelCount + d);
    return unit.isEmpty() ? name : name + QStringLiteral(", ") + unit;
}

tDefinitionError TDerivedPart::SetDefinitions(const QVector<tDerivedDef>& defs, bool save) {
    const tDefinitionError error = derived_.SetDefinitions(defs);
    if (!error.Ok()) return error;
    Rebuild();
    if (!save) return error;
    settings_.SetSettingByName(kSetting, SaveDerivedDefinitions(derived_.Definitions()));
    // The channels stay for this run; the user learns when they will not last.
    SaveSettingsOrShowError(settings_);
    return error;
}

void TDerivedPart::ApplySettings() {
    QVector<tDerivedDef> defs = LoadDerivedDefinitions(settings_.GetSettingByName(kSetting));
    tDefinitionError error = derived_.SetDefinitions(defs);
    while (!error.Ok() && error.definition < defs.size()) {
        if (LogFile)
            LogFile->Write(QStringLiteral("SETTING: ") + kSetting + QStringLiteral(": ") +
                           DefinitionErrorText(error, defs));
        defs.removeAt(error.definition);
        error = derived_.SetDefinitions(defs);
    }
    Rebuild();
}

void TDerivedPart::Retranslate() {
    derived_.SetUnitTexts(tUnitTexts::Interface());
    const QString title = LangConst(QStringLiteral("LC_DERIVED_PAGE"));
    pages_->setTabText(pages_->indexOf(view_.DerivedPage()), title);
    Chart()->setAccessibleName(title);
    TChart::SetAxisTitle(Chart()->BottomAxis(),
                         QStringLiteral("t, ") + derived_.UnitTexts().second);
    // The language's table of values came with its own rows; the names and units may differ.
    Rebuild();
}

// The series, the rows and the page follow the definitions; the values are computed anew.
void TDerivedPart::Rebuild() {
    RebuildSeries();
    SyncRows();
    version_ = ~quint64(0);
    Refresh();
}

// Channels of the first channel's unit go on the left axis, all others on the right one.
void TDerivedPart::RebuildSeries() {
    TChart* chart = Chart();
    chart->ClearSeries();
    const int count = derived_.Count();
    const QString left = count > 0 ? derived_.ChannelUnit(kChannelCount) : QString();
    QStringList right;
    for (int d = 0; d < count; ++d) {
        const QString unit = derived_.ChannelUnit(kChannelCount + d);
        const bool onRight = unit != left;
        if (onRight && !right.contains(unit)) right << unit;
        chart->AddSeries(QStringLiteral("sDerived_") + derived_.ChannelId(kChannelCount + d),
                         RowKey(d), QColor::fromRgb(derived_.Definitions()[d].colour), onRight,
                         derived_, d);
    }
    chart->RefreshLegend();
    TChart::SetAxisTitle(chart->LeftAxis(), left);
    TChart::SetAxisTitle(chart->RightAxis(), right.join(QStringLiteral(", ")));
    chart->RightAxis()->setTickLabels(!right.isEmpty());
    chart->FitTimeAxis();
    pages_->setTabVisible(pages_->indexOf(view_.DerivedPage()), count > 0);
}

void TDerivedPart::SyncRows() {
    TValueListEditor* table = view_.ValueTable();
    for (const QString& key : std::as_const(rowKeys_))
        if (!key.isEmpty()) table->RemoveRow(key);
    rowKeys_.clear();
    for (int d = 0; d < derived_.Count(); ++d) {
        const QString key = RowKey(d);
        // A key another row has (a channel named like a time row) is left to that row.
        const bool free = table->FindRow(key) < 0;
        if (free) table->SetValue(key, QString());
        rowKeys_ << (free ? key : QString());
    }
    rowsVersion_ = -1;
}

void TDerivedPart::ShowRows(int index) {
    TValueListEditor* table = view_.ValueTable();
    if (rowsVersion_ != table->RowsVersion()) {
        rows_.clear();
        for (const QString& key : std::as_const(rowKeys_))
            rows_ << (key.isEmpty() ? -1 : table->FindRow(key));
        rowsVersion_ = table->RowsVersion();
    }
    const int count = std::min(int(rows_.size()), derived_.Count());
    if (count == 0 || index < 0 || index >= derived_.Computed() ||
        index >= derived_.Record().Count())
        return;
    table->BeginUpdate();
    for (int d = 0; d < count; ++d) {
        if (rows_[d] < 0) continue;
        const double value = derived_.Value(d, index);
        table->SetValueAt(rows_[d], std::isfinite(value) ? FormatFixed(value, kRowDecimals)
                                                         : QString());
    }
    table->EndUpdate();
}

bool TDerivedPart::UpdateValues() {
    const tRecord& record = derived_.Record();
    const bool live = session_.IsMeasuring();
    int origin = live ? -1 : review_.ZeroMarkerIndex();
    if (origin >= record.Count()) origin = -1;
    const bool anew = live != live_ || origin != origin_ || record.Version() != version_;
    if (live != live_) derived_.SetLive(live);
    if (origin != origin_) derived_.SetOrigin(origin);
    live_ = live;
    origin_ = origin;
    version_ = record.Version();
    derived_.Update();
    if (anew) {
        TChart* chart = Chart();
        for (int i = 0; i < chart->SeriesCount(); ++i) chart->Series(i)->ValuesChanged();
    }
    return anew;
}

void TDerivedPart::Refresh() {
    const int before = derived_.Computed();
    const bool anew = UpdateValues();
    if (derived_.Count() == 0) return;
    if (!anew && derived_.Computed() == before) return;
    FitValueAxes(anew);
    const tRecord& record = derived_.Record();
    ShowRows(live_ ? record.Count() - 1 : review_.CursorIndex());
    RepaintIfShown();
}

// A drain step: the live view repaints the page in view right after.
void TDerivedPart::LiveTick() {
    const bool anew = UpdateValues();
    if (derived_.Count() == 0) return;
    FitValueAxes(anew);
    ShowRows(derived_.Record().Count() - 1);
}

// The value axes take in the values of every series on them: anew after the values all changed,
// otherwise only as far as new samples reach beyond them.
void TDerivedPart::FitValueAxes(bool anew) {
    TChart* chart = Chart();
    const int to = std::min(derived_.Computed(), derived_.Record().Count());
    if (anew || fitted_ > to) {
        axisData_[0] = axisData_[1] = tAxisData();
        fitted_ = 0;
    }
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        const TChartSeries* series = chart->Series(i);
        tAxisData& data = axisData_[series->valueAxis() == chart->RightAxis() ? 1 : 0];
        const int d = series->Tag() - kChannelCount;
        for (int k = fitted_; k < to; ++k) {
            const double v = derived_.Value(d, k);
            if (!std::isfinite(v)) continue;
            data.low = data.any ? std::min(data.low, v) : v;
            data.high = data.any ? std::max(data.high, v) : v;
            data.any = true;
        }
    }
    fitted_ = to;
    QCPAxis* axes[2] = {chart->LeftAxis(), chart->RightAxis()};
    for (int side = 0; side < 2; ++side) {
        const tAxisData& data = axisData_[side];
        if (!data.any) continue;
        const QCPRange shown = axes[side]->range();
        if (anew || data.low < shown.lower || data.high > shown.upper)
            axes[side]->setRange(PaddedRange(data.low, data.high, live_));
    }
    // Without a channel of its own the right axis keeps to the left one's grid.
    if (!axisData_[1].any) chart->RightAxis()->setRange(chart->LeftAxis()->range());
}

void TDerivedPart::RepaintIfShown() {
    if (pages_->currentWidget() == view_.DerivedPage()) Chart()->replot(QCustomPlot::rpQueuedReplot);
}

void TDerivedPart::MeasurementStarted(const tMeasurementStart&) { Refresh(); }

void TDerivedPart::MeasurementStopped(const tStreamEnd&) { Refresh(); }

std::unique_ptr<TfmDerived> TDerivedPart::MakeDialog(QWidget* parent) {
    const tUnitTexts& units = derived_.UnitTexts();
    const QVector<tDerivedDef> builtIns = tDerivedChannels::BuiltIns(units);
    // The built-in channels' identifiers, as the model names them, whichever are on.
    const tRecord none;
    tDerivedChannels all(none, units);
    all.SetDefinitions(builtIns);
    QVector<TfmDerived::tSource> sources;
    for (int channel = 0; channel < all.ChannelCount(); ++channel)
        sources << TfmDerived::tSource(all.ChannelId(channel), all.ChannelName(channel));
    return std::make_unique<TfmDerived>(
        tDerivedChoice::Of(derived_.Definitions(), builtIns), sources,
        [this](const QVector<tDerivedDef>& defs) { return SetDefinitions(defs, true); }, parent);
}

void TDerivedPart::acViewDerivedExecute(QWidget* parent) {
    const int page = pages_->indexOf(view_.DerivedPage());
    const bool shown = pages_->isTabVisible(page);
    const std::unique_ptr<TfmDerived> dialog = MakeDialog(parent);
    if (dialog->exec() != QDialog::Accepted) return;
    // Channels just switched on are shown at once: the page appeared for them.
    if (!shown && derived_.Count() > 0) pages_->setCurrentIndex(page);
}
