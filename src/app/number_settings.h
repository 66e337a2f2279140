#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class tSettings;

// The whole-number settings, each with its default and the range in which a value is taken.
// A value is read with blanks at either end ignored ("RecordKeep=0 " keeps all); one that is
// still not a whole number, or lies outside its range, gives the default. Values that are
// multiplied (seconds to milliseconds and the like) are bounded here, so that no product can
// overflow wherever the value is used.
struct tNumberSetting {
    const char* name;
    int32_t fallback;
    int32_t min;
    int32_t max;
};

// The entry of a key (any letter case), nullptr for a key that is not a number setting.
const tNumberSetting* FindNumberSetting(const QString& name);

// The value of a number setting of the table above (a key that is not in it throws
// std::logic_error: it is a programming error).
int32_t ReadNumberSetting(const tSettings& settings, const char* name);

// One number setting whose value was not taken: the key, the value as written, the default
// that is used instead and the range.
struct tNumberSettingProblem {
    QString name;
    QString value;
    int32_t fallback = 0;
    int32_t min = 0;
    int32_t max = 0;
};
QList<tNumberSettingProblem> NumberSettingProblems(const tSettings& settings);

// The problem in English, for the log and the command-line tools:
// RecordKeep="abc" is not a whole number from 0 to 100000; 50 is used
QString NumberSettingProblemText(const tNumberSettingProblem& problem);
// The same for the window, in the interface language.
QString NumberSettingProblemShown(const tNumberSettingProblem& problem);
