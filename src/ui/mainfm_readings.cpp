// What the readings mean: the channels read relative to their first sample (the pmZero menu)
// and the axes that follow the ranges the ball took.
#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "model/channel_captions.h"
#include "ui/live_view.h"
#include "ui/mainfm.h"

void TfmMain::CreateZeroMenu() {
    pmZero = new QMenu(this);
    pmZero->setObjectName(QStringLiteral("pmZero"));
    QAction* heading = pmZero->addAction(QStringLiteral("Относительные показания по:"));
    heading->setObjectName(QStringLiteral("N1"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    const char* const names[kChannelCount] = {"miAccX",  "miAccY",  "miAccZ", "miGyroX", "miGyroY",
                                              "miGyroZ", "miRoll", "miPitch", "miYaw"};
    int separator = 2;
    for (int k = 0; k < kChannelCount; ++k) {
        if (k % 3 == 0) {
            QAction* s = pmZero->addSeparator();
            s->setObjectName(QStringLiteral("N%1").arg(separator++));
        }
        QAction* item = pmZero->addAction(ChannelCaption(k));
        item->setObjectName(QLatin1String(names[k]));
        item->setCheckable(true);
        pmZeroItems[k] = item;
        connect(item, &QAction::toggled, this, [this, k](bool on) { session_->SetRelative(k, on); });
    }
}

void TfmMain::acViewChooseCoordExecute() { tbViewChooseCoord->showMenu(); }

// The ball took a new full scale: the axes of that sensor follow it.
void TfmMain::RangeApplied(bool acceleration, int b, const tAxisLimits& limits) {
    liveView_->ApplySensorLimits(acceleration, limits,
                                 acceleration ? AccStepForRange(b) : GyroStepForRange(b));
}
