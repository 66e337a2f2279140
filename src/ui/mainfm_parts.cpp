// The live view and the review: built into the frame's places and wired to its actions.
#include <QAction>
#include <QBoxLayout>
#include <QMenu>

#include "model/record.h"
#include "ui/live_view.h"
#include "ui/mainfm.h"
#include "ui/review_part.h"

void TfmMain::CreateLiveView(QVBoxLayout* panel) {
    TLiveView::tPlaces places;
    places.pages = pcChart;
    places.accGyro = tsAccGyro;
    places.accAng = tsAccAng;
    places.gyroAng = tsGyroAng;
    places.master = TabSheet2;
    places.panel = panel;
    places.strip = strip_;
    liveView_ = new TLiveView(*record_, *settings_, acFileShowAll, places, this);
    session_->AddListener(liveView_);
    LinkMenuItem(miView, liveView_->OrientationAction(), "miViewOrientation");
    for (QAction* item : pmZeroItems)
        connect(item, &QAction::toggled, this, [this] { review_->RefreshAnalysis(); });
}

void TfmMain::CreateReview() {
    TReviewPart::tActions actions;
    actions.setZeroMarker = acFileSetZeroMarker;
    actions.markPoint = acFileMarkPoint;
    actions.showAll = acFileShowAll;
    actions.exportData = acFileExport;
    review_ = new TReviewPart(*session_, *record_, *liveView_, actions, strip_,
                              [this] { return HasReviewRecord(); }, this);
    session_->AddListener(review_);
    liveView_->OnViewChanged = [this] { review_->RefreshAnalysis(); };
    // The rule runs right before the command, as for the frame's own actions.
    struct tBinding {
        QAction* action;
        void (TReviewPart::*update)();
        void (TReviewPart::*execute)();
    };
    const tBinding bindings[] = {
        {acFileSetZeroMarker, &TReviewPart::acFileSetZeroMarkerUpdate, nullptr},
        {acFileMarkPoint, &TReviewPart::acFileMarkPointUpdate, &TReviewPart::acFileMarkPointExecute},
        {acFileShowAll, &TReviewPart::acFileShowAllUpdate, &TReviewPart::acFileShowAllExecute},
        {acFileExport, &TReviewPart::acFileExportUpdate, &TReviewPart::acFileExportExecute},
    };
    for (const tBinding& b : bindings) {
        TReviewPart* review = review_;
        connect(b.action, &QAction::triggered, review, [review, b] {
            const bool flipped = b.action->isChecked();
            (review->*b.update)();
            if (!b.action->isEnabled()) {
                if (b.action->isCheckable()) b.action->setChecked(!flipped);
                return;
            }
            if (b.execute) (review->*b.execute)();
        });
    }
}
