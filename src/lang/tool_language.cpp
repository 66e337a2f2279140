#include "lang/tool_language.h"

#include <cstdlib>

#include "base/builtin_texts.h"
#include "lang/language_ids.h"
#include "lang/language_manager.h"

int LanguageIdOfLocale(const QByteArray& locale) {
    // "ll_CC.codeset@modifier": the language is what comes before "_", "." or "@".
    QByteArray language = locale;
    for (const char stop : {'_', '.', '@'}) {
        const qsizetype at = language.indexOf(stop);
        if (at >= 0) language.truncate(at);
    }
    language = language.toLower();
    if (language.size() < 2 || language.size() > 3) return 0;
    if (language == "ru") return kLangRussian;
    if (language == "kk") return kLangKazakh;
    if (language == "en") return kLangEnglish;
    // The other identifiers that the program knows a locale for, by their language.
    for (int id = 1025; id <= 1106; ++id) {
        const QString name = LocaleNameForLanguageId(id);
        if (!name.isEmpty() && name.section(u'_', 0, 0).toLatin1() == language) return id;
    }
    return 0;
}

int ApplyToolLanguage(const QStringList& languageFolders) {
    int wanted = 0;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            wanted = LanguageIdOfLocale(value);
            break;
        }
    }
    tLanguageManager& languages = LangManager();
    languages.SetBaseLanguage(kLangRussian);
    for (const QString& folder : languageFolders)
        languages.FindLanguageFiles(folder, QStringLiteral("*.lng"), false);
    // The manager starts in English without having applied it: the built-in language goes
    // first, so that a file for English is applied when it is chosen.
    languages.SelectLanguage(kLangRussian);
    int chosen = kLangRussian;
    if (wanted != kLangRussian) {
        const bool known = wanted != 0 && languages.LanguageIndexOf(wanted) > 0;
        chosen = known ? wanted : kLangEnglish;
        languages.SelectLanguage(chosen);
        if (languages.GetCurrentLanguage() != chosen) chosen = kLangRussian;
    }
    // The numbered strings have Kazakh and English columns of their own, without any file.
    const int strings = wanted == kLangRussian || wanted == kLangKazakh ? wanted : kLangEnglish;
    SetThreadUILanguage(strings);
    SetDefaultThreadUILanguage(strings);
    return chosen;
}
