#include "app/number_settings.h"

#include <iterator>
#include <limits>
#include <stdexcept>

#include "app/int_conversion.h"
#include "app/settings.h"
#include "base/builtin_texts.h"

namespace {
constexpr int32_t kAny = std::numeric_limits<int32_t>::max();

// Ranges: wide enough for every sensible use, narrow enough that a value times 1000 (or 60000
// for minutes) stays inside 32 bits.
const tNumberSetting kNumberSettings[] = {
    {"AutoReconnect", 1, 0, 1},
    {"BatteryUpdate", 2, 1, 86400},           // seconds
    {"CheckCount", 5, 1, 100},
    {"CheckOffTimer", 1, 0, 1},
    {"CheckTimeout", 500, 1, 60000},          // milliseconds
    {"LanguageID", 1049, 0, 0xFFFF},
    {"LostTimeout", 2000, 100, 3600000},      // milliseconds
    {"MqttQos", 1, 0, 2},
    {"MqttQueueSeconds", 60, 1, 86400},
    {"MqttRemoteControl", 0, 0, 1},
    {"OneLanguage", 0, -kAny, kAny},
    {"PictureDpi", 150, 30, 1200},            // dots per inch of a PNG picture of the charts
    {"RecordKeep", 50, 0, 1000000},
    {"RunsMemoryMB", 0, 0, 16777216},         // MiB, counted in 64 bits; 0: a quarter of memory
    {"ShowOrientation", 1, 0, 1},
    {"SwitchOffTime", 5, 0, 1440},            // minutes; 0 switches off at once
    {"Timeout", 1000, -kAny, 60000},          // milliseconds; a negative wait is none
    {"WarnTime", 30, 0, 86400},               // seconds
};

bool Matches(const tNumberSetting& s, const QString& name) {
    return name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0;
}

// The value, or nothing when it is not taken; an unset key is taken as its default.
bool Take(const tNumberSetting& s, const QString& raw, int32_t& value) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        value = s.fallback;
        return true;
    }
    const auto number = TryStrToInt(text);
    if (!number || *number < s.min || *number > s.max) {
        value = s.fallback;
        return false;
    }
    value = *number;
    return true;
}
}  // namespace

const tNumberSetting* FindNumberSetting(const QString& name) {
    for (const tNumberSetting& s : kNumberSettings)
        if (Matches(s, name)) return &s;
    return nullptr;
}

int32_t ReadNumberSetting(const tSettings& settings, const char* name) {
    const tNumberSetting* s = FindNumberSetting(QLatin1String(name));
    if (!s) throw std::logic_error(std::string("not a number setting: ") + name);
    int32_t value = 0;
    Take(*s, settings.GetSettingByName(QLatin1String(name)), value);
    return value;
}

QList<tNumberSettingProblem> NumberSettingProblems(const tSettings& settings) {
    QList<tNumberSettingProblem> problems;
    for (const tNumberSetting& s : kNumberSettings) {
        const QString raw = settings.GetSettingByName(QLatin1String(s.name));
        int32_t value = 0;
        if (!Take(s, raw, value))
            problems.append({QLatin1String(s.name), raw.trimmed(), s.fallback, s.min, s.max});
    }
    return problems;
}

namespace {
// One pass: a "%1" in the value stays as the user wrote it.
QString Filled(const QString& format, const tNumberSettingProblem& p) {
    return format.arg(p.name, p.value, QString::number(p.min), QString::number(p.max),
                      QString::number(p.fallback));
}
}  // namespace

QString NumberSettingProblemText(const tNumberSettingProblem& p) {
    return Filled(QStringLiteral("%1=\"%2\" is not a whole number from %3 to %4; %5 is used"), p);
}

QString NumberSettingProblemShown(const tNumberSettingProblem& p) {
    return Filled(LangConst(QStringLiteral("LC_SETTING_NUMBER")), p);
}
