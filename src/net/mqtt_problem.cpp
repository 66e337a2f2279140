#include "net/mqtt_problem.h"

#include "base/builtin_texts.h"
#include "base/exceptions.h"

tMqttProblem::tMqttProblem(const char* key_, const char* englishFormat,
                           std::vector<tMqttProblem> args_)
    : key(QLatin1String(key_)), args(std::move(args_)) {
    QStringList words;
    for (const tMqttProblem& a : args) words << a.english;
    english = FillIn(QString::fromUtf8(englishFormat), words);
}

QString tMqttProblem::Localized() const {
    if (key.isEmpty()) return english;
    QString format;
    try {
        format = LangConst(key);
    } catch (const Exception&) {
        return english;
    }
    QStringList words;
    for (const tMqttProblem& a : args) words << a.Localized();
    return FillIn(format, words);
}

QString FillIn(const QString& format, const QStringList& args) {
    QString out;
    out.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            const int n = format[i + 1].digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args[n - 1];
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

QString Shortened(const QString& text, int length) {
    if (text.size() <= length) return text;
    qsizetype cut = length - 1;
    if (text[cut].isLowSurrogate()) --cut;  // never half a character
    return text.left(cut) + QChar(0x2026);
}
