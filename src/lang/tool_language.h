#pragma once

#include <QByteArray>
#include <QStringList>

// The language of a command-line tool. It speaks the language that the environment asks for
// (LC_ALL, LC_MESSAGES, LANG: the first one set) when the program has it, built in (Russian)
// or from a language file, and English otherwise: a user who does not read Russian is far more
// likely to read English than the built-in texts.

// The language identifier that a locale name asks for ("ru_RU.UTF-8" gives 1049, "kk_KZ"
// 1087, "en_GB" 1033); 0 when the program has no identifier for it (C, POSIX, an unknown one).
int LanguageIdOfLocale(const QByteArray& locale);

// Reads the language files of the folders and makes the environment's language current for
// the constants and for this thread's strings. Returns the language in force.
int ApplyToolLanguage(const QStringList& languageFolders);
