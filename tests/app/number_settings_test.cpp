#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

#include "app/number_settings.h"
#include "app/settings.h"

namespace {
std::unique_ptr<tSettings> With(const char* name, const char* value) {
    auto settings = std::make_unique<tSettings>();
    settings->SetSettingByName(QLatin1String(name), QString::fromUtf8(value));
    return settings;
}
}  // namespace

TEST(NumberSettings, BlanksAtEitherEndDoNotTurnAValueIntoTheDefault) {
    EXPECT_EQ(ReadNumberSetting(*With("RecordKeep", "0 "), "RecordKeep"), 0);
    EXPECT_EQ(ReadNumberSetting(*With("RecordKeep", " 7\t"), "RecordKeep"), 7);
    EXPECT_EQ(ReadNumberSetting(*With("recordkeep", "3"), "RecordKeep"), 3);
    EXPECT_TRUE(NumberSettingProblems(*With("AutoReconnect", "0 ")).isEmpty());
    // Unset and empty are the default, and no problem.
    EXPECT_EQ(ReadNumberSetting(tSettings(), "LostTimeout"), 2000);
    EXPECT_TRUE(NumberSettingProblems(*With("LostTimeout", "")).isEmpty());
}

TEST(NumberSettings, ABadOrOutOfRangeValueGivesTheDefaultAndIsNamedWithIt) {
    const auto settings = With("RecordKeep", "abc");
    EXPECT_EQ(ReadNumberSetting(*settings, "RecordKeep"), 50);
    const auto problems = NumberSettingProblems(*settings);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(NumberSettingProblemText(problems[0]),
              QStringLiteral("RecordKeep=\"abc\" is not a whole number from 0 to 1000000; 50 is used"));
    // A value whose milliseconds would not fit 32 bits, and a quality of service MQTT lacks.
    EXPECT_EQ(ReadNumberSetting(*With("BatteryUpdate", "3000000"), "BatteryUpdate"), 2);
    EXPECT_EQ(ReadNumberSetting(*With("MqttQos", "3"), "MqttQos"), 1);
    EXPECT_EQ(ReadNumberSetting(*With("CheckCount", "0"), "CheckCount"), 5);
    // A user's "%1" in a value stays as it was written.
    EXPECT_TRUE(NumberSettingProblemText(NumberSettingProblems(*With("WarnTime", "%1"))[0])
                    .startsWith(QStringLiteral("WarnTime=\"%1\" ")));
}

TEST(NumberSettings, EveryProductOfAValueStaysInsideItsType) {
    constexpr qint64 kMax = std::numeric_limits<int32_t>::max();
    for (const char* name : {"BatteryUpdate", "MqttQueueSeconds", "WarnTime"}) {
        const tNumberSetting* s = FindNumberSetting(QLatin1String(name));
        ASSERT_TRUE(s) << name;
        EXPECT_LE(qint64(s->max) * 1000, kMax) << name;
    }
    EXPECT_LE(qint64(FindNumberSetting(QStringLiteral("SwitchOffTime"))->max) * 60000, kMax);
    EXPECT_THROW(ReadNumberSetting(tSettings(), "NotASetting"), std::logic_error);
}
