#include "model/sensor_ranges.h"

const tSensorRange kAccRanges[kAccRangeCount] = {
    {16, "± 16g"}, {8, "± 8g"}, {4, "± 4g"}, {2, "± 2g"}};
const tSensorRange kGyroRanges[kGyroRangeCount] = {{2000, "2000 °/сек"},
                                                    {1000, "1000 °/сек"},
                                                    {500, "500 °/сек"},
                                                    {250, "250 °/сек"},
                                                    {125, "125 °/сек"}};

namespace {
struct tList {
    const tSensorRange* ranges;
    int count;
};

tList ListOf(bool acceleration) {
    return acceleration ? tList{kAccRanges, kAccRangeCount} : tList{kGyroRanges, kGyroRangeCount};
}
}  // namespace

QStringList RangeEntries(bool acceleration) {
    const tList list = ListOf(acceleration);
    QStringList entries;
    for (int i = 0; i < list.count; ++i) entries << QString::fromUtf8(list.ranges[i].entry);
    return entries;
}

QString RangeEntry(bool acceleration, int index) {
    const tList list = ListOf(acceleration);
    return index >= 0 && index < list.count ? QString::fromUtf8(list.ranges[index].entry)
                                            : QString();
}

int RangeIndexOf(bool acceleration, const QString& value) {
    bool ok = false;
    const int wanted = value.trimmed().toInt(&ok);
    const tList list = ListOf(acceleration);
    for (int i = 0; ok && i < list.count; ++i)
        if (list.ranges[i].value == wanted) return i;
    return -1;
}

QString RangeValuesText(bool acceleration) {
    const tList list = ListOf(acceleration);
    QStringList values;
    for (int i = 0; i < list.count; ++i) values << QString::number(list.ranges[i].value);
    const QString last = values.takeLast();
    return values.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}
