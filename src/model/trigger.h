#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "model/channels.h"

class tSettings;

// A start on an event: while armed, the stream runs without a record, the last seconds of
// samples are kept, and the record begins at the first line that meets a condition, with the
// kept samples before it and t = 0 at that line.

// What a condition looks at: one of the nine channels (0..8), or a magnitude.
enum class tTriggerSource {
    Channel,
    AccMagnitude,      // |a| = sqrt(ax² + ay² + az²), m/s²
    GyroMagnitude,     // |ω|, °/s
    GravityDeparture,  // ||a| − g|: how far |a| departs from g, m/s²
};

constexpr double kTriggerGravity = 9.81;  // as the decoder counts one g
constexpr double kTriggerPreMaxSeconds = 60;
constexpr double kTriggerDurationMaxSeconds = 24 * 3600;
// Record times are floats: the line that lies at the duration (or at -pre) on the ball's
// millisecond clock may come out a hair beyond it. Half a tick decides for it, in the
// measurement and the reader alike.
constexpr double kTriggerTimeSlack = 0.0005;

struct tTriggerCondition {
    tTriggerSource source = tTriggerSource::Channel;
    int channel = 2;     // for Channel
    bool above = true;   // rises above the level; false: falls below it
    double level = 15;   // in the source's unit

    // The value the condition looks at in one sample's nine channel values.
    double ValueOf(const double (&values)[kChannelCount]) const;
    // True when the sample lies beyond the level (strictly). A value that is no number never
    // does.
    bool Holds(const double (&values)[kChannelCount]) const;
    bool operator==(const tTriggerCondition& other) const;
};

// The sources in the order a chooser lists them: the nine channels, then |a|, |ω| and ||a|−g|.
constexpr int kTriggerSourceCount = kChannelCount + 3;
tTriggerCondition TriggerSourceAt(int index);
int TriggerSourceIndex(const tTriggerCondition& condition);

// The expression of a condition as the command line and the settings write it: "az>15",
// "|a|>12.5", "|w|<3", "||a|-g|>2" (a channel's built-in name, or a magnitude, then > or <,
// then a number with a decimal point, whatever the locale). The angles are "fx", "fy", "fz".
QString TriggerExpression(const tTriggerCondition& condition);
// The source's name in the expression ("az", "|a|", "|w|", "||a|-g|").
QString TriggerSourceName(const tTriggerCondition& condition);
// Parses an expression; blanks around its parts are allowed. On failure returns nothing and
// says why in `error` (English, one line, for the command line).
std::optional<tTriggerCondition> ParseTriggerExpression(const QString& text, QString* error);

// The unit of the source's values: "m/s²", "°/s" or "°"; and as the interface language writes it.
QString TriggerUnit(const tTriggerCondition& condition);
QString TriggerUnitShown(const tTriggerCondition& condition);
// The full scales the ball reports within: the ranges in force on a connected ball, the widest
// it offers (±16 g, ±2000 °/s) otherwise. A level beyond them would never be met.
struct tTriggerReach {
    double acc = 16 * kTriggerGravity;  // m/s²
    double gyro = 2000;                 // °/s
};
// The least and greatest level the ball can report for the source.
struct tTriggerLevelRange {
    double min = 0;
    double max = 0;
};
tTriggerLevelRange TriggerLevelRange(const tTriggerCondition& condition, const tTriggerReach& reach = {});

// The trigger as the user set it.
struct tTriggerSettings {
    tTriggerCondition condition;
    double preSeconds = 0.5;      // samples kept from before the trigger
    double durationSeconds = 0;   // the record stops this long after the trigger; 0: by hand
    bool rearm = false;           // arm again after each stop of a triggered record
};

// Why the settings cannot be armed, in the interface language ("" when they can): a level
// outside TriggerLevelRange for the reach, a time before the trigger over 60 s or below 0, a duration below 0
// or over a day, a number that is no number.
QString TriggerSettingsProblem(const tTriggerSettings& settings, const tTriggerReach& reach = {});

// The settings "TriggerCondition" (an expression), "TriggerPreSeconds",
// "TriggerDurationSeconds" and "TriggerRearm" (0/1). A missing or bad value gives its default.
tTriggerSettings LoadTriggerSettings(const tSettings& settings);
void SaveTriggerSettings(tSettings& settings, const tTriggerSettings& trigger);

// The journal's events of a trigger. "arm": "<expression> pre <seconds> s" (and, when set,
// " duration <seconds> s"); "trigger": "<expression> at <record time> s", the time of the line
// that met the condition on the record's time base before the trigger, written so that it reads
// back to the same double.
QByteArray ArmEventDetail(const tTriggerSettings& trigger);
QByteArray TriggerEventDetail(const tTriggerCondition& condition, double at);
// The trigger of an "arm" event (its condition, seconds before and duration); nothing for a
// detail that does not parse.
std::optional<tTriggerSettings> ParseArmEventDetail(const QByteArray& detail);
// The time of a "trigger" event.
std::optional<double> ParseTriggerEventTime(const QByteArray& detail);

// The label of the record's first mark, set at the trigger.
QString TriggerMarkLabel();  // "trigger"

// Watches a stream for the condition: the first sample for which it holds after one for which
// it did not (an edge), so that a ball that already lies beyond the level when armed does not
// fire at once.
class tTriggerWatch {
public:
    explicit tTriggerWatch(const tTriggerCondition& condition) : condition_(condition) {}
    // The index of the first sample of `count` (values of each via `valuesOf(i)`) that fires,
    // or -1. Once fired, it does not fire again.
    template <typename ValuesOf>
    int Find(int count, ValuesOf valuesOf) {
        if (fired_) return -1;
        for (int i = 0; i < count; ++i) {
            const bool holds = condition_.Holds(valuesOf(i));
            if (holds && ready_) {
                fired_ = true;
                return i;
            }
            if (!holds) ready_ = true;
        }
        return -1;
    }
    bool Fired() const { return fired_; }
    const tTriggerCondition& Condition() const { return condition_; }

private:
    tTriggerCondition condition_;
    bool ready_ = false;  // a sample without the condition was seen
    bool fired_ = false;
};
