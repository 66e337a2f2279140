#pragma once

#include <QString>
#include <QStringList>

// The full scales a ball offers for each sensor, in the order of the ball's range index, which
// is also the order of the window's lists:
//   acceleration  16, 8, 4, 2 g          "± 16g" ... "± 2g"
//   angular rate  2000, 1000, 500, 250, 125 °/s   "2000 °/сек" ... "125 °/сек"
// The settings name a range by its value ("AccRange=2"), the window by its entry.
struct tSensorRange {
    int value;          // g, or degrees per second
    const char* entry;  // as the window's list shows it (UTF-8)
};

constexpr int kAccRangeCount = 4;
constexpr int kGyroRangeCount = 5;
extern const tSensorRange kAccRanges[kAccRangeCount];
extern const tSensorRange kGyroRanges[kGyroRangeCount];

// The entries the window's lists hold before the user picks one: "± 2g" and "2000 °/сек".
constexpr int kDesignedAccRange = 3;
constexpr int kDesignedGyroRange = 0;

// The entries of a sensor's list, in order.
QStringList RangeEntries(bool acceleration);
// The entry of range `index`; "" outside the list.
QString RangeEntry(bool acceleration, int index);
// The index of the range whose value a text names ("2", " 2 "); -1 for any other text.
int RangeIndexOf(bool acceleration, const QString& value);
// The values in order for a message: "16, 8, 4 or 2".
QString RangeValuesText(bool acceleration);
