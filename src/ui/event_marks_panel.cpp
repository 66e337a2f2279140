#include "ui/event_marks_panel.h"

#include "ui/action_rule.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>
#include <utility>

#include "app/settings.h"
#include "app/steady_clock.h"
#include "base/builtin_texts.h"
#include "base/exceptions.h"
#include "model/chart_rules.h"
#include "model/mark_list.h"
#include "model/record.h"
#include "session/measurement.h"
#include "ui/chart.h"
#include "ui/event_mark_layer.h"

namespace {
const QString kMarkLabelsSetting = QStringLiteral("MarkLabels");

QString Text(const char* name) { return LangConst(QLatin1String(name)); }

QListWidgetItem* NewMarkItem(const tEventMark& mark) {
    auto* item = new QListWidgetItem(MarkListText(mark));
    item->setData(Qt::UserRole, mark.number);
    item->setToolTip(mark.label);
    return item;
}

int NumberOf(const QListWidgetItem* item) { return item->data(Qt::UserRole).toInt(); }
}  // namespace

TEventMarksPanel::TEventMarksPanel(tMeasurement& session, tRecord& record, tSettings& settings,
                                   QAction* mark, QAction* markLabel,
                                   const QVector<TChart*>& charts, tWiring wiring,
                                   QWidget* parent)
    : QWidget(parent),
      session_(session),
      record_(record),
      settings_(settings),
      charts_(charts),
      wiring_(std::move(wiring)),
      acDeviceMark(mark),
      acDeviceMarkLabel(markLabel) {
    setObjectName(QStringLiteral("pnEventMarks"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    lbEventMarks = new QLabel(QStringLiteral("Метки событий"), this);
    lbEventMarks->setObjectName(QStringLiteral("lbEventMarks"));
    lwEventMarks = new QListWidget(this);
    lwEventMarks->setObjectName(QStringLiteral("lwEventMarks"));
    lwEventMarks->setAccessibleName(lbEventMarks->text());
    lbEventMarks->setBuddy(lwEventMarks);
    lwEventMarks->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lbEventMarks);
    layout->addWidget(lwEventMarks, 1);
    connect(lwEventMarks, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetReviewMarkerAtMark(item, false); });
    connect(lwEventMarks, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { SetReviewMarkerAtMark(item, false); });
    connect(lwEventMarks, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowMarkMenu(at); });
    BindAction(acDeviceMark, &TEventMarksPanel::acDeviceMarkUpdate,
               &TEventMarksPanel::acDeviceMarkExecute);
    BindAction(acDeviceMarkLabel, &TEventMarksPanel::acDeviceMarkLabelUpdate,
               &TEventMarksPanel::acDeviceMarkLabelExecute);
    for (TChart* chart : charts_) new TEventMarkLayer(chart, &record_.EventMarks());
}

// The rule runs right before the command, and a rule that leaves the action disabled cancels it:
// a shortcut pressed just as the measurement ended marks nothing.
void TEventMarksPanel::BindAction(QAction* action, void (TEventMarksPanel::*update)(),
                                  void (TEventMarksPanel::*execute)()) {
    BindRuledAction(action, this, [this, update] { (this->*update)(); },
                    [this, execute] { (this->*execute)(); });
}

void TEventMarksPanel::UpdateActions() {
    acDeviceMarkUpdate();
    acDeviceMarkLabelUpdate();
}

void TEventMarksPanel::Retranslate() {
    lbEventMarks->setText(Text("LC_MARKS_TITLE"));
    lwEventMarks->setAccessibleName(lbEventMarks->text());
    // The times follow the user's decimal separator.
    for (int i = 0; i < lwEventMarks->count(); ++i) {
        QListWidgetItem* item = lwEventMarks->item(i);
        if (const tEventMark* mark = record_.EventMarks().Find(NumberOf(item)))
            item->setText(MarkListText(*mark));
    }
}

void TEventMarksPanel::acDeviceMarkUpdate() { acDeviceMark->setEnabled(session_.CanMark()); }

void TEventMarksPanel::acDeviceMarkLabelUpdate() {
    acDeviceMarkLabel->setEnabled(session_.CanMark() || (!session_.IsMeasuring() &&
                                                          lwEventMarks->currentItem() != nullptr));
}

void TEventMarksPanel::acDeviceMarkExecute() {
    // The moment of the press, before anything else runs.
    session_.Mark(QString(), SteadySeconds());
}

void TEventMarksPanel::acDeviceMarkLabelExecute() {
    const double pressed = SteadySeconds();
    if (session_.CanMark()) {
        if (const auto number = session_.Mark(QString(), pressed)) AskMarkLabel(*number);
        return;
    }
    if (QListWidgetItem* item = lwEventMarks->currentItem()) AskMarkLabel(NumberOf(item));
}

// The record filler has cleared the record already.
void TEventMarksPanel::MeasurementStarted(const tMeasurementStart&) {
    measured_ = true;
    ListAll();
}

void TEventMarksPanel::MarkPlaced(const tEventMark& mark) { ShowMark(mark.number); }

void TEventMarksPanel::MarkLabelled(const tEventMark& mark) { ShowMark(mark.number); }

void TEventMarksPanel::ShowOpenedRecord() {
    measured_ = false;
    ListAll();
}

// A record read back may hold many thousands of marks: the list is built in one pass.
void TEventMarksPanel::ListAll() {
    lwEventMarks->clear();
    for (const tEventMark& mark : record_.EventMarks().All())
        lwEventMarks->addItem(NewMarkItem(mark));
    RedrawCharts();
}

// One item changes or comes in at its place in time order; the list is not built anew and not
// searched, so a mark costs the same with a thousand before it. The list's rows follow the
// marks' time order.
void TEventMarksPanel::ShowMark(int number) {
    const tEventMarks& marks = record_.EventMarks();
    // All() settles the order first; the mark's place in it is its row.
    const std::vector<tEventMark>& all = marks.All();
    const tEventMark* stored = marks.Find(number);
    if (!stored) return;
    const int row = int(stored - all.data());
    QListWidgetItem* item = lwEventMarks->item(row);
    if (item && NumberOf(item) == number) {
        item->setText(MarkListText(*stored));
        item->setToolTip(stored->label);
    } else {
        lwEventMarks->insertItem(row, NewMarkItem(*stored));
    }
    RedrawCharts();
}

void TEventMarksPanel::RedrawCharts() {
    for (TChart* chart : charts_) {
        chart->MarksChanged();
        chart->replot(QCustomPlot::rpQueuedReplot);
    }
}

QStringList TEventMarksPanel::RecentMarkLabels() const {
    return ParseRecentMarkLabels(settings_.GetSettingByName(kMarkLabelsSetting));
}

void TEventMarksPanel::AskMarkLabel(int number) {
    auto* dialog = new QInputDialog(window());
    dialog->setObjectName(QStringLiteral("dlgMarkLabel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(Text("LC_MARK_LABEL_TITLE").arg(number));
    dialog->setLabelText(Text("LC_MARK_LABEL_PROMPT"));
    dialog->setComboBoxEditable(true);
    // The labels used last come first; the field starts with the mark's own label.
    const QString own = EditableMarkLabel(record_.EventMarks().Find(number), number);
    dialog->setComboBoxItems(MarkLabelChoices(RecentMarkLabels(), own));
    dialog->setTextValue(own);
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this, number](const QString& label) { ApplyMarkLabel(number, label); });
    // Measuring goes on while the label is typed.
    dialog->open();
}

// A mark of the measurement is relabelled by it, also one made before the first sample, which
// is not on the record yet; a mark of an opened record only on the record.
void TEventMarksPanel::ApplyMarkLabel(int number, const QString& typed) {
    const QString label = CleanMarkLabel(typed);
    if (!(measured_ && session_.RelabelMark(number, label)) &&
        record_.EventMarks().Relabel(number, label))
        ShowMark(number);
    RememberLabel(label);
}

void TEventMarksPanel::RememberLabel(const QString& label) {
    if (label.isEmpty()) return;
    try {
        settings_.SetSettingByName(
            kMarkLabelsSetting,
            RememberMarkLabel(settings_.GetSettingByName(kMarkLabelsSetting), label));
        settings_.Save(QString());
    } catch (const Exception&) {
        // The label is kept on the mark; only the list of recent labels is not remembered.
    }
}

void TEventMarksPanel::ShowMarkMenu(const QPoint& at) {
    QListWidgetItem* item = lwEventMarks->itemAt(at);
    if (!item) return;
    lwEventMarks->setCurrentItem(item);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmEventMark"));
    const int number = NumberOf(item);
    menu.addAction(Text("LC_MARK_LABEL"), this, [this, number] { AskMarkLabel(number); });
    QAction* cursor = menu.addAction(Text("LC_MARK_CURSOR"), this,
                                     [this, item] { SetReviewMarkerAtMark(item, false); });
    QAction* origin = menu.addAction(Text("LC_MARK_ORIGIN"), this,
                                     [this, item] { SetReviewMarkerAtMark(item, true); });
    cursor->setEnabled(!session_.IsMeasuring());
    origin->setEnabled(!session_.IsMeasuring());
    menu.exec(lwEventMarks->viewport()->mapToGlobal(at));
}

void TEventMarksPanel::SetReviewMarkerAtMark(QListWidgetItem* item, bool origin) {
    if (!item || session_.IsMeasuring() || !wiring_.canReview()) return;
    const tEventMark* mark = record_.EventMarks().Find(NumberOf(item));
    if (!mark) return;
    const double at = mark->at;
    const int index = NearestSampleIndex(record_, at);
    if (index < 0) return;
    // A mark outside the page brings the page to it.
    for (TChart* chart : charts_) {
        const QCPRange range = chart->BottomAxis()->range();
        if (!chart->TimeAxisAutomatic() && !range.contains(at))
            chart->BottomAxis()->setRange(at - range.size() / 2, at + range.size() / 2);
    }
    wiring_.placeReviewMarker(index, origin);
}
