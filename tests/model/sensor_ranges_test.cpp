#include "model/sensor_ranges.h"

#include <gtest/gtest.h>

#include "model/qt_printers.h"

// The settings name a range by its value; anything that is not one of the ball's ranges is no
// range, so that a typo is refused rather than sent as index -1.
TEST(SensorRanges, AValueFindsItsRangeAndAnythingElseNone) {
    EXPECT_EQ(RangeIndexOf(true, QStringLiteral("16")), 0);
    EXPECT_EQ(RangeIndexOf(true, QStringLiteral(" 2 ")), 3);
    EXPECT_EQ(RangeIndexOf(false, QStringLiteral("125")), 4);
    for (const char* text : {"", "3", "2g", "2000", "-2", "0x10"})
        EXPECT_EQ(RangeIndexOf(true, QLatin1String(text)), -1) << text;
    EXPECT_EQ(RangeIndexOf(false, QStringLiteral("16")), -1);
    EXPECT_EQ(RangeEntry(true, kDesignedAccRange), QStringLiteral("± 2g"));
    EXPECT_EQ(RangeEntry(false, kGyroRangeCount), QString());
    EXPECT_EQ(RangeValuesText(true), QStringLiteral("16, 8, 4 or 2"));
    EXPECT_EQ(RangeValuesText(false), QStringLiteral("2000, 1000, 500, 250 or 125"));
}
