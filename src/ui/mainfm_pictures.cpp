// Pictures of the charts in view and the report of the record on show.
#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QTabWidget>

#include "app/number_settings.h"
#include "base/builtin_texts.h"
#include "model/record.h"
#include "model/review_state.h"
#include "model/run_list.h"
#include "ui/action_rule.h"
#include "ui/analysis_part.h"
#include "ui/chart.h"
#include "ui/chart_picture.h"
#include "ui/handler_error.h"
#include "ui/live_view.h"
#include "ui/mainfm.h"
#include "ui/report_writer.h"
#include "ui/review_part.h"
#include "ui/runs_part.h"
#include "ui/save_dialog.h"

namespace {
// The charts of the data pages, the derived channels' among them while their page is offered.
QVector<TChart*> DataCharts(const TLiveView& view, const QTabWidget* pages) {
    QVector<TChart*> charts;
    for (TChart* chart : view.Charts()) {
        if (chart == view.MasterChart()) continue;
        if (chart == view.DerivedChart() &&
            !pages->isTabVisible(pages->indexOf(view.DerivedPage())))
            continue;
        charts << chart;
    }
    return charts;
}

// Sets the charts' time axes to a span for a drawing, and puts them back as they were.
class tTimeAxesSet {
public:
    tTimeAxesSet(const QVector<TChart*>& charts, double from, double to) : charts_(charts) {
        for (TChart* chart : charts_) {
            ranges_ << chart->BottomAxis()->range();
            chart->BottomAxis()->setRange(from, to);
        }
    }
    ~tTimeAxesSet() {
        for (int i = 0; i < charts_.size(); ++i) {
            charts_[i]->BottomAxis()->setRange(ranges_[i]);
            charts_[i]->replot(QCustomPlot::rpQueuedReplot);
        }
    }
    tTimeAxesSet(const tTimeAxesSet&) = delete;
    tTimeAxesSet& operator=(const tTimeAxesSet&) = delete;

private:
    QVector<TChart*> charts_;
    QVector<QCPRange> ranges_;
};
}  // namespace

void TfmMain::CreatePictureActions() {
    acFileSavePicture =
        MakeAction("acFileSavePicture", "File", QStringLiteral("Сохранить &графики как рисунок..."),
                   QStringLiteral("Сохранить графики в файл PNG, SVG или PDF"), -1);
    acFileReport = MakeAction("acFileReport", "File", QStringLiteral("О&тчет..."),
                              QStringLiteral("Записать отчет об измерении в файл PDF"), -1);
    acFileSavePicture->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    acFileReport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Both draw a stopped record: a picture taken while samples come would show a moving page.
    BindAction(acFileSavePicture, &TfmMain::acFileReportUpdate, &TfmMain::acFileSavePictureExecute);
    BindAction(acFileReport, nullptr, &TfmMain::acFileReportExecute);

    sdPicture_ = new TSaveDialog(this, QStringLiteral("sdPicture"));
    cbPictureAllPages_ = sdPicture_->AddCheckBox(QStringLiteral("cbPictureAllPages"));
    sdReport_ = new TSaveDialog(this, QStringLiteral("sdReport"));
}

void TfmMain::acFileReportUpdate() {
    const bool can = HasReviewRecord() && !IsMeasuring() && record_->Count() > 0;
    acFileSavePicture->setEnabled(can);
    acFileReport->setEnabled(can);
}

void TfmMain::acFileSavePictureExecute() {
    // The texts follow the interface language as it is when the dialog opens.
    sdPicture_->setNameFilter(PictureFilter());
    cbPictureAllPages_->setText(LangConst(QStringLiteral("LC_PICTURE_ALL_PAGES")));
    QString fileName;
    if (!sdPicture_->Choose(fileName)) return;
    // A page without a chart of the channels (the spectrum's) gives the data pages.
    TChart* shown = liveView_->ShownChart();
    const QVector<TChart*> charts =
        cbPictureAllPages_->isChecked() || shown == liveView_->MasterChart()
            ? DataCharts(*liveView_, pcChart)
            : QVector<TChart*>{shown};
    tPictureOptions options;
    options.dpi = ReadNumberSetting(*settings_, "PictureDpi");
    options.allPages = charts.size() > 1;
    const tPictureResult result = SaveChartPicture(charts, PictureFileName(fileName), options);
    if (!result.ok) ShowHandlerError(result.message);
}

void TfmMain::acFileReportExecute() {
    sdReport_->setNameFilter(ReportFilter());
    QString fileName;
    if (!sdReport_->Choose(fileName)) return;

    const int count = record_->Count();
    if (count == 0) return;
    tReportContent content;
    if (runs_ && runs_->Runs().Current() >= 0) {
        const tRunInfo& run = runs_->Runs().Info(runs_->Runs().Current());
        content.start = run.start;
        content.port = run.port;
        content.runLabel = run.label;
    }
    content.durationSeconds = record_->Time(count - 1) - record_->Time(0);
    // A fresh review over the same markers: the window's own keeps its summaries for its table.
    tReviewState review(*record_);
    review.Reset();
    review.SetMarker(review_->ZeroMarkerIndex(), true);
    review.SetMarker(review_->CursorIndex(), false);
    const tSpan marked = review.StatisticsSpan();
    const tSpan span = marked.Count() >= 2 ? marked : tSpan{0, count - 1};
    content.origin = review.ExportOrigin();
    content.spanFrom = record_->Time(span.first) - content.origin;
    content.spanTo = record_->Time(span.last) - content.origin;
    content.statisticsTitles = StatisticsTitles();
    content.statisticsRows = review.StatisticsRows(liveView_->PageChannels());
    if (!analysis_->Result().Empty()) content.fits << analysis_->Result();
    content.marks = record_->EventMarks().All();
    content.charts = DataCharts(*liveView_, pcChart);

    const tTimeAxesSet axes(content.charts, record_->Time(span.first), record_->Time(span.last));
    const tReportResult result = WriteReport(content, ReportFileName(fileName));
    if (!result.ok) ShowHandlerError(result.message);
}
