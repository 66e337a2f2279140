// The analysis of the span: fits, spectrum, integral and the tangent at the cursor.
#include <QBoxLayout>
#include <QSplitter>

#include "ui/analysis_part.h"
#include "ui/mainfm.h"

void TfmMain::CreateAnalysisPart() {
    TAnalysisPart::tPlaces places;
    places.strip = strip_;
    places.pages = pcChart;
    analysis_ = new TAnalysisPart(*session_, *derived_, *review_, *liveView_, places, this);
    JoinStripPanels();
}

// The statistics and the span analysis share the strip under the charts. A splitter between
// them lets the user give either one the room; the statistics' nine columns get more at first.
void TfmMain::JoinStripPanels() {
    QWidget* statistics = strip_->itemAt(0)->widget();
    QWidget* analysis = strip_->itemAt(1)->widget();
    auto* splitter = new QSplitter(Qt::Horizontal, strip_->parentWidget());
    splitter->setObjectName(QStringLiteral("spStrip"));
    splitter->setChildrenCollapsible(false);
    strip_->removeWidget(statistics);
    strip_->removeWidget(analysis);
    splitter->addWidget(statistics);
    splitter->addWidget(analysis);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({3000, 2000});
    strip_->insertWidget(0, splitter, 1, Qt::AlignBottom);
}
