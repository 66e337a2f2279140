#include "model/mark_list.h"

#include "model/number_format.h"

QString MarkListText(const tEventMark& mark) {
    return FormatFixed(mark.at, 3) + QStringLiteral("  ") + mark.label;
}

QStringList ParseRecentMarkLabels(const QString& setting) {
    QStringList labels = setting.split(u'\t', Qt::SkipEmptyParts);
    if (labels.size() > kRecentMarkLabels) labels = labels.mid(0, kRecentMarkLabels);
    return labels;
}

QString RememberMarkLabel(const QString& setting, const QString& label) {
    QStringList recent = ParseRecentMarkLabels(setting);
    if (label.isEmpty()) return recent.join(u'\t');
    recent.removeAll(label);
    recent.prepend(label);
    return recent.mid(0, kRecentMarkLabels).join(u'\t');
}

QString EditableMarkLabel(const tEventMark* mark, int number) {
    return mark && mark->label != QString::number(number) ? mark->label : QString();
}

QStringList MarkLabelChoices(const QStringList& recent, const QString& own) {
    QStringList choices = recent;
    choices.removeAll(own);
    choices.prepend(own);
    return choices;
}
