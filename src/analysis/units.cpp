#include "analysis/units.h"

#include <QStringList>
#include <vector>

#include "base/builtin_texts.h"

tUnitTexts tUnitTexts::Interface() {
    tUnitTexts texts;
    texts.acceleration = LangConst(QStringLiteral("LC_UNIT_ACC"));
    texts.rate = LangConst(QStringLiteral("LC_UNIT_RATE"));
    texts.angle = LangConst(QStringLiteral("LC_UNIT_ANGLE"));
    texts.speed = LangConst(QStringLiteral("LC_UNIT_SPEED"));
    texts.second = LangConst(QStringLiteral("LC_UNIT_SECOND"));
    texts.hertz = LangConst(QStringLiteral("LC_UNIT_HERTZ"));
    texts.radian = LangConst(QStringLiteral("LC_UNIT_RADIAN"));
    return texts;
}

namespace {

// Units that follow one another by a factor of seconds: a step up is "per second", a step down
// "times second". The symbols come from the texts, so that "м/с²" climbs to "м/с³" as "m/s²" to
// "m/s³". A length has no text of its own: it is the speed's symbol without its "/s".
std::vector<QStringList> Ladders(const tUnitTexts& u) {
    const QString perSecond = QLatin1Char('/') + u.second;
    QStringList linear;
    if (u.speed.endsWith(perSecond) && u.speed.size() > perSecond.size()) {
        const QString length = u.speed.left(u.speed.size() - perSecond.size());
        linear << length << u.speed << u.acceleration << length + perSecond + QChar(0x00B3);
    } else {
        linear << u.speed << u.acceleration;
    }
    const QStringList angular{u.angle, u.rate, u.angle + perSecond + QChar(0x00B2)};
    return {linear, angular};
}

// The unit `steps` rungs above (below, when negative) `unit` on a ladder; empty when the unit is
// on none or the rung is off its end.
QString Climb(const QString& unit, int steps, const tUnitTexts& units) {
    if (unit.isEmpty()) return {};
    for (const QStringList& ladder : Ladders(units)) {
        const int at = ladder.indexOf(unit);
        if (at < 0) continue;
        const int to = at + steps;
        return to >= 0 && to < ladder.size() ? ladder[to] : QString();
    }
    return {};
}

// A compound unit is put in parentheses before another factor joins it: "(V/m)/s", not "V/m/s".
QString Factor(const QString& unit) {
    const bool compound = unit.contains(QLatin1Char('/')) || unit.contains(QChar(0x00B7)) ||
                          unit.contains(QLatin1Char(' ')) || unit.contains(QLatin1Char('*'));
    return compound ? QLatin1Char('(') + unit + QLatin1Char(')') : unit;
}

}  // namespace

QString UnitPerSecond(const QString& unit, const tUnitTexts& units) {
    const QString known = Climb(unit, 1, units);
    if (!known.isEmpty()) return known;
    if (unit.isEmpty()) return QLatin1String("1/") + units.second;
    return Factor(unit) + QLatin1Char('/') + units.second;
}

QString UnitPerSecondSquared(const QString& unit, const tUnitTexts& units) {
    const QString known = Climb(unit, 2, units);
    if (!known.isEmpty()) return known;
    if (unit.isEmpty()) return QLatin1String("1/") + units.second + QChar(0x00B2);
    return Factor(unit) + QLatin1Char('/') + units.second + QChar(0x00B2);
}

QString UnitTimesSecond(const QString& unit, const tUnitTexts& units) {
    const QString known = Climb(unit, -1, units);
    if (!known.isEmpty()) return known;
    if (unit.isEmpty()) return units.second;
    return Factor(unit) + QChar(0x00B7) + units.second;
}
