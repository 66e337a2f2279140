// The trigger's condition, its expression, its settings and its journal events.
#include "model/trigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/settings.h"

namespace {
struct Line {
    double values[kChannelCount];
};
const Line kStill{{0, 0, 9.81, 0, 0, 0, 0, 0, 0}};
const Line kFalling{{0, 0, 1, 0, 0, 0, 0, 0, 0}};  // free fall: |a| far below g
}  // namespace

TEST(Trigger, ReadsEveryKindOfExpressionAndWritesItBack) {
    struct Case {
        const char* text;
        tTriggerSource source;
        int channel;
        bool above;
        double level;
        const char* written;
    } const cases[] = {
        {"az>15", tTriggerSource::Channel, 2, true, 15, "az>15"},
        {" |a| > 12.5 ", tTriggerSource::AccMagnitude, 0, true, 12.5, "|a|>12.5"},
        {"ax<-3", tTriggerSource::Channel, 0, false, -3, "ax<-3"},
        {"|w|>+200", tTriggerSource::GyroMagnitude, 0, true, 200, "|w|>200"},
        {"||a|-g|>2", tTriggerSource::GravityDeparture, 0, true, 2, "||a|-g|>2"},
        {"FZ<1e1", tTriggerSource::Channel, 8, false, 10, "fz<10"},
        {"фx>90", tTriggerSource::Channel, 6, true, 90, "fx>90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const std::optional<tTriggerCondition> condition =
            ParseTriggerExpression(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(condition) << error.toStdString();
        EXPECT_EQ(condition->source, c.source);
        if (c.source == tTriggerSource::Channel) {
            EXPECT_EQ(condition->channel, c.channel);
        }
        EXPECT_EQ(condition->above, c.above);
        EXPECT_EQ(condition->level, c.level);
        EXPECT_EQ(TriggerExpression(*condition), QString::fromUtf8(c.written));
        EXPECT_EQ(TriggerSourceAt(TriggerSourceIndex(*condition)).source, c.source);
    }
    // A decimal comma, a missing comparison, an unknown channel, trailing words, no number.
    for (const char* bad : {"az>1,5", "az=15", "bx>1", "az>15 m/s2", "az>", "|a|>nan", ">3", ""}) {
        QString error;
        EXPECT_FALSE(ParseTriggerExpression(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
        EXPECT_FALSE(error.contains(u'\n')) << bad;
    }
}

TEST(Trigger, FiresOnTheFirstLineBeyondTheLevelAfterOneThatWasNot) {
    tTriggerCondition departure = TriggerSourceAt(kChannelCount + 2);
    departure.level = 2;
    EXPECT_FALSE(departure.Holds(kStill.values));
    EXPECT_TRUE(departure.Holds(kFalling.values));
    tTriggerCondition below = TriggerSourceAt(2);
    below.above = false;
    below.level = 5;
    EXPECT_TRUE(below.Holds(kFalling.values));
    double broken[kChannelCount] = {NAN, NAN, NAN, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(below.Holds(broken));
    EXPECT_FALSE(departure.Holds(broken));

    // Armed while lying beyond the level: no start until the condition was once false.
    std::vector<Line> lines = {kFalling, kFalling, kStill, kStill, kFalling, kFalling};
    tTriggerWatch watch(departure);
    const auto values = [&](int i) -> const double(&)[kChannelCount] { return lines[size_t(i)].values; };
    EXPECT_EQ(watch.Find(2, values), -1);
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(watch.Find(4, values), 2);
    EXPECT_TRUE(watch.Fired());
    EXPECT_EQ(watch.Find(4, values), -1);
}

TEST(Trigger, RefusesWhatTheBallCannotReportAndKeepsTheSettings) {
    tTriggerSettings trigger;
    EXPECT_TRUE(TriggerSettingsProblem(trigger).isEmpty());
    trigger.condition.level = 16 * 9.81 + 0.01;  // past the widest range of ±16 g
    EXPECT_FALSE(TriggerSettingsProblem(trigger).isEmpty());
    trigger.condition = TriggerSourceAt(4);  // wy, °/s
    trigger.condition.level = -2000;
    EXPECT_TRUE(TriggerSettingsProblem(trigger).isEmpty());
    trigger.condition.level = -2001;
    EXPECT_FALSE(TriggerSettingsProblem(trigger).isEmpty());
    // A ball set to ±2 g reports nothing beyond 19.62 m/s².
    trigger.condition = *ParseTriggerExpression(QStringLiteral("ax>20"), nullptr);
    EXPECT_TRUE(TriggerSettingsProblem(trigger).isEmpty());
    EXPECT_FALSE(TriggerSettingsProblem(trigger, {2 * 9.81, 2000}).isEmpty());
    trigger.condition = TriggerSourceAt(kChannelCount);  // |a| is never below 0
    trigger.condition.level = -1;
    EXPECT_FALSE(TriggerSettingsProblem(trigger).isEmpty());
    trigger.condition.level = 12.5;
    trigger.preSeconds = 60.5;
    EXPECT_FALSE(TriggerSettingsProblem(trigger).isEmpty());
    trigger.preSeconds = NAN;
    EXPECT_FALSE(TriggerSettingsProblem(trigger).isEmpty());
    trigger.preSeconds = 2.25;
    trigger.durationSeconds = -1;
    EXPECT_FALSE(TriggerSettingsProblem(trigger).isEmpty());
    trigger.durationSeconds = 3;
    trigger.rearm = true;
    ASSERT_TRUE(TriggerSettingsProblem(trigger).isEmpty());

    tSettings settings;
    SaveTriggerSettings(settings, trigger);
    EXPECT_EQ(settings.GetSettingByName(QStringLiteral("TriggerCondition")), QStringLiteral("|a|>12.5"));
    const tTriggerSettings loaded = LoadTriggerSettings(settings);
    EXPECT_EQ(loaded.condition, trigger.condition);
    EXPECT_EQ(loaded.preSeconds, 2.25);
    EXPECT_EQ(loaded.durationSeconds, 3);
    EXPECT_TRUE(loaded.rearm);
    // A hand-edited value the dialog would refuse gives the defaults.
    settings.SetSettingByName(QStringLiteral("TriggerPreSeconds"), QStringLiteral("600"));
    const tTriggerSettings fallback = LoadTriggerSettings(settings);
    EXPECT_EQ(fallback.preSeconds, tTriggerSettings().preSeconds);
    EXPECT_EQ(fallback.condition, tTriggerSettings().condition);
}

TEST(Trigger, ItsJournalEventsReadBackToTheSameNumbers) {
    tTriggerSettings trigger;
    trigger.condition = *ParseTriggerExpression(QStringLiteral("||a|-g|>2.5"), nullptr);
    trigger.preSeconds = 0.1;
    trigger.durationSeconds = 1.0 / 3;
    const std::optional<tTriggerSettings> armed = ParseArmEventDetail(ArmEventDetail(trigger));
    ASSERT_TRUE(armed);
    EXPECT_EQ(armed->condition, trigger.condition);
    EXPECT_EQ(armed->preSeconds, 0.1);
    EXPECT_EQ(armed->durationSeconds, 1.0 / 3);
    const double at = 12.345678901234567;
    EXPECT_EQ(ParseTriggerEventTime(TriggerEventDetail(trigger.condition, at)), at);
    EXPECT_FALSE(ParseArmEventDetail("az>15 pre 99 s"));
    EXPECT_FALSE(ParseArmEventDetail("garbage"));
    EXPECT_FALSE(ParseTriggerEventTime("az>15 at nan s"));
}
