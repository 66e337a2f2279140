#pragma once

#include <QString>
#include <QStringList>

#include "model/event_marks.h"

// What the list of event marks and the label dialog show, without their widgets.

// A mark's row in the list: its time on the record with three decimals in the user's format,
// two blanks, its label ("12.346  stimulus").
QString MarkListText(const tEventMark& mark);

// How many labels the dialog offers from the ones used last.
constexpr int kRecentMarkLabels = 10;

// The labels used last, newest first, as the setting keeps them: separated by tabs (a label
// never holds one). Empty entries are dropped and at most kRecentMarkLabels are taken.
QStringList ParseRecentMarkLabels(const QString& setting);
// The setting after `label` was used: it goes first, once, and the oldest fall off. An empty
// label changes nothing.
QString RememberMarkLabel(const QString& setting, const QString& label);

// The dialog's field starts with the mark's own label; a mark that only carries its number
// (none was typed) starts empty. `mark` may be null (not yet on the record).
QString EditableMarkLabel(const tEventMark* mark, int number);
// The dialog's choices: the own label first (also when empty, so that the field starts there),
// then the recent ones without it.
QStringList MarkLabelChoices(const QStringList& recent, const QString& own);
