#pragma once

#include <QAction>
#include <QObject>
#include <functional>

// Runs an action's command through its enabling rule: the rule runs right before the command,
// and a rule that leaves the action disabled cancels it (a shortcut pressed just as the state
// changed does nothing); a toggle that Qt has already flipped is then flipped back. The window
// and each of its parts bind their actions this one way.
inline void BindRuledAction(QAction* action, QObject* context, std::function<void()> update,
                            std::function<void()> execute, bool keepCheck = false) {
    QObject::connect(action, &QAction::triggered, context,
                     [action, update = std::move(update), execute = std::move(execute), keepCheck] {
                         if (update) {
                             const bool flipped = action->isChecked();
                             update();
                             if (!action->isEnabled()) {
                                 if (action->isCheckable() && !keepCheck)
                                     action->setChecked(!flipped);
                                 return;
                             }
                         }
                         if (execute) execute();
                     });
}
