#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <thread>

#include "base/builtin_texts.h"
#include "lang/language_ids.h"
#include "lang/language_manager.h"
#include "lang/tool_language.h"

TEST(ToolLanguage, TheLocaleNamesItsLanguage) {
    EXPECT_EQ(LanguageIdOfLocale("ru_RU.UTF-8"), kLangRussian);
    EXPECT_EQ(LanguageIdOfLocale("kk_KZ"), kLangKazakh);
    EXPECT_EQ(LanguageIdOfLocale("en_GB.UTF-8@euro"), kLangEnglish);
    EXPECT_EQ(LanguageIdOfLocale("uk"), 1058);
    EXPECT_EQ(LanguageIdOfLocale("C.UTF-8"), 0);
    EXPECT_EQ(LanguageIdOfLocale("POSIX"), 0);
    EXPECT_EQ(LanguageIdOfLocale(""), 0);
}

// A command line in English, or in a language the program lacks, is answered in English; one
// in Russian in Russian. LC_ALL wins over LANG, as in every other program.
TEST(ToolLanguage, ACommandLineToolSpeaksTheEnvironmentsLanguageOrEnglish) {
    const QByteArray saved = qgetenv("LANG"), savedAll = qgetenv("LC_ALL"), savedMessages = qgetenv("LC_MESSAGES");
    const QStringList folders = {QStringLiteral(MIRELVANE_SOURCE_DIR "/config")};
    const QString russian = QString::fromUtf8("Невозможно открыть запись \"%1\".\r\n%2");
    qunsetenv("LC_MESSAGES");
    struct Case {
        const char* all;
        const char* lang;
        bool english;
    };
    for (const Case& c : {Case{"", "en_US.UTF-8", true}, Case{"", "de_DE.UTF-8", true},
                          Case{"", "C", true}, Case{"", "ru_RU.UTF-8", false},
                          Case{"ru_RU.UTF-8", "en_US.UTF-8", false}}) {
        qputenv("LC_ALL", c.all);
        qputenv("LANG", c.lang);
        ApplyToolLanguage(folders);
        EXPECT_EQ(LangConst(QStringLiteral("LC_RECORD_ERROR")) == russian, !c.english) << c.lang;
        EXPECT_EQ(LoadStr(20000), c.english ? QStringLiteral("Error") : QString::fromUtf8("Ошибка")) << c.lang;
        // The threads that probe the ports speak it too.
        QString probe;
        std::thread([&probe] { probe = LoadStr(20000); }).join();
        EXPECT_EQ(probe, LoadStr(20000)) << c.lang;
    }
    LangManager().SelectLanguage(kLangRussian);
    SetThreadUILanguage(kLangRussian);
    SetDefaultThreadUILanguage(0);
    qputenv("LANG", saved);
    qputenv("LC_ALL", savedAll);
    if (!savedMessages.isEmpty()) qputenv("LC_MESSAGES", savedMessages);
}
