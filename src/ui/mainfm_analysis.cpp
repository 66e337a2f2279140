// The analysis of the span: fits, spectrum, integral and the tangent at the cursor.
#include <QBoxLayout>

#include "ui/analysis_part.h"
#include "ui/mainfm.h"

void TfmMain::CreateAnalysisPart() {
    TAnalysisPart::tPlaces places;
    places.strip = strip_;
    places.pages = pcChart;
    analysis_ = new TAnalysisPart(*session_, *derived_, *review_, *liveView_, places, this);
}
