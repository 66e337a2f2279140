#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What went wrong, told in two ways: in English for the log and the terminal, and for the window
// by the name of its text in the language files (an LC_MQTT_ constant) with the words that fill
// in its %1, %2, ... Words without a name (a path, a host, the library's own reason) are shown
// as they are, in any language.
struct tMqttProblem {
    tMqttProblem() = default;
    // Words of their own. Not explicit: they are the arguments of the named texts.
    tMqttProblem(QString words)
        : english(std::move(words)) {}  // NOLINT(google-explicit-constructor)
    tMqttProblem(const char* key, const char* englishFormat, std::vector<tMqttProblem> args = {});

    QString english;
    QString key;
    std::vector<tMqttProblem> args;

    bool isEmpty() const { return english.isEmpty(); }
    // In the interface language; in English where the language tables lack the text.
    QString Localized() const;

    bool operator==(const tMqttProblem& o) const { return english == o.english; }
    bool operator!=(const tMqttProblem& o) const { return !(*this == o); }
};

// `format` with %1..%9 replaced by `args` in a single pass, so that a value that itself holds
// "%1" (a path, a topic) stays as it is. A number without its value stays too.
QString FillIn(const QString& format, const QStringList& args);

// At most `length` characters of a value the user wrote, for a message.
QString Shortened(const QString& text, int length = 60);
