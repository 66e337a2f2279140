// A start on an event: the arm action after Stop in the device menu, and its part.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "model/run_list.h"
#include "ui/link_status.h"
#include "ui/live_view.h"
#include "ui/mainfm.h"
#include "ui/runs_part.h"
#include "ui/trigger_part.h"

void TfmMain::CreateTriggerPart() {
    acDeviceArm = MakeAction("acDeviceArm", "Device", QStringLiteral("&Запуск по событию..."),
                             QStringLiteral("Ждать события и записать его вместе с тем, что было до него"),
                             -1);
    // The Cyrillic letter on the same key, as a Russian layout gives it.
    acDeviceArm->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_G),
                               QKeySequence(Qt::ALT | Qt::Key(0x041F /* Cyrillic Pe */))});
    LinkMenuItem(miDevice, acDeviceArm, "miDeviceArm");
    QAction* item = miDevice->actions().constLast();
    const QList<QAction*> items = miDevice->actions();
    const auto stop = std::find_if(items.begin(), items.end(), [](QAction* a) {
        return a->objectName() == QLatin1String("miDeviceStop");
    });
    miDevice->removeAction(item);
    miDevice->insertAction(stop != items.end() ? items.value(stop - items.begin() + 1) : nullptr,
                           item);

    TTriggerPart::tWiring wiring;
    wiring.arm = acDeviceArm;
    wiring.charts = Charts();
    // Left of the link's counts and the battery, where the eye finds it first.
    wiring.addStatusField = [this](QLabel* field) { statusBar()->insertPermanentWidget(1, field); };
    wiring.timesMoved = [this] { linkStatus_->ShowRecordMarks(); };
    // The run of a stream stopped before its trigger goes from the list (its journal stays),
    // once every part has been told of the end; a series of drops is a series of runs.
    wiring.endedUntriggered = [this] {
        const tRunList& runs = runs_->Runs();
        if (runs.Current() < 0) return;
        const int id = runs.Info(runs.Current()).id;
        QTimer::singleShot(0, this, [this, id] {
            const int index = runs_->Runs().IndexOf(id);
            if (index >= 0 && !IsMeasuring()) CloseRun(index);
        });
    };
    trigger_ = new TTriggerPart(*session_, *settings_, std::move(wiring), this);
    session_->AddListener(trigger_);
}
