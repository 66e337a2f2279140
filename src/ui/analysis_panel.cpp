#include "ui/analysis_panel.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

#include "analysis/span_analysis.h"
#include "base/builtin_texts.h"

namespace {
constexpr int kNoFit = -1;
constexpr int kWidthDigits = 56;
}  // namespace

TAnalysisPanel::TAnalysisPanel(QWidget* parent) : TStatisticsPanel(parent) {
    setObjectName(QStringLiteral("pnAnalysis"));
    tbStatistics->setObjectName(QStringLiteral("tbAnalysis"));
    sgStatistics->setObjectName(QStringLiteral("sgAnalysis"));
    for (QAction* action : sgStatistics->actions())
        if (action->objectName() == QLatin1String("acStatisticsCopy"))
            action->setObjectName(QStringLiteral("acAnalysisCopy"));

    // The choosers share the header's row, so that the panel is no taller than the statistics.
    cbAnalysisChannel = new QComboBox(this);
    cbAnalysisChannel->setObjectName(QStringLiteral("cbAnalysisChannel"));
    cbAnalysisChannel->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbAnalysisTool = new QComboBox(this);
    cbAnalysisTool->setObjectName(QStringLiteral("cbAnalysisTool"));
    cbAnalysisTool->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbAnalysisTool->addItem(QString(), kNoFit);
    for (const tFitKind kind : kFitKinds) cbAnalysisTool->addItem(QString(), int(kind));
    auto* column = qobject_cast<QBoxLayout*>(layout());
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    column->removeWidget(tbStatistics);
    header->addWidget(tbStatistics, 1);
    header->addWidget(cbAnalysisChannel);
    header->addWidget(cbAnalysisTool);
    column->insertLayout(column->indexOf(sgStatistics), header);
    setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * kWidthDigits);
    connect(cbAnalysisChannel, qOverload<int>(&QComboBox::activated), this,
            &TAnalysisPanel::ChoiceChanged);
    connect(cbAnalysisTool, qOverload<int>(&QComboBox::activated), this,
            &TAnalysisPanel::ChoiceChanged);
    Retranslate();
}

bool TAnalysisPanel::SetChannels(const QStringList& ids, const QStringList& names) {
    bool same = cbAnalysisChannel->count() == ids.size();
    for (int i = 0; same && i < ids.size(); ++i)
        same = cbAnalysisChannel->itemData(i).toString() == ids[i] &&
               cbAnalysisChannel->itemText(i) == names.value(i);
    if (same) return false;
    const QString chosen = ChannelId();
    const QSignalBlocker blocker(cbAnalysisChannel);
    cbAnalysisChannel->clear();
    for (int i = 0; i < ids.size(); ++i) cbAnalysisChannel->addItem(names.value(i), ids[i]);
    cbAnalysisChannel->setCurrentIndex(std::max(0, int(ids.indexOf(chosen))));
    return true;
}

QString TAnalysisPanel::ChannelId() const {
    return cbAnalysisChannel->currentData().toString();
}

std::optional<tFitKind> TAnalysisPanel::FitKind() const {
    const int kind = cbAnalysisTool->currentData().toInt();
    if (kind == kNoFit) return std::nullopt;
    return static_cast<tFitKind>(kind);
}

void TAnalysisPanel::SetFitKind(std::optional<tFitKind> kind) {
    cbAnalysisTool->setCurrentIndex(cbAnalysisTool->findData(kind ? int(*kind) : kNoFit));
}

void TAnalysisPanel::ShowRows(const QList<QStringList>& rows, bool notice) {
    sgStatistics->clearSpans();
    SetRows(rows);
    if (notice && !rows.isEmpty()) sgStatistics->setSpan(0, 0, 1, sgStatistics->columnCount());
}

void TAnalysisPanel::Retranslate() {
    // The header is short, for the choosers beside it; a screen reader hears the whole span.
    SetCaption(LangConst(QStringLiteral("LC_ANALYSIS_CAPTION")));
    sgStatistics->setAccessibleName(LangConst(QStringLiteral("LC_ANALYSIS_TITLE")));
    SetTitles(AnalysisTitles());
    // The names take what the numbers leave; the statistics beside need the width more.
    QHeaderView* titles = sgStatistics->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::ResizeToContents);
    titles->setSectionResizeMode(0, QHeaderView::Stretch);
    titles->setStretchLastSection(false);
    cbAnalysisChannel->setAccessibleName(LangConst(QStringLiteral("LC_ANALYSIS_CHANNEL")));
    cbAnalysisTool->setAccessibleName(LangConst(QStringLiteral("LC_ANALYSIS_TOOL")));
    cbAnalysisTool->setToolTip(cbAnalysisTool->accessibleName());
    cbAnalysisChannel->setToolTip(cbAnalysisChannel->accessibleName());
    for (int i = 0; i < cbAnalysisTool->count(); ++i) {
        const int kind = cbAnalysisTool->itemData(i).toInt();
        cbAnalysisTool->setItemText(i, kind == kNoFit ? LangConst(QStringLiteral("LC_FIT_NONE"))
                                                      : FitKindTitle(static_cast<tFitKind>(kind)));
    }
}
