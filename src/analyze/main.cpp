// mirelvane-analyze: the window's analysis of a recording, without a window. See --help.
#include <QCoreApplication>
#include <QLocale>
#include <csignal>
#include <cstdio>

#include "analyze/analyze_options.h"
#include "analyze/analyze_report.h"
#include "analyze/analyzer.h"
#include "app/file_locations.h"
#include "lang/tool_language.h"

namespace {
// False when the text did not get out whole (a full disk, a closed pipe).
bool Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

int Refuse(int exit, const QString& message) {
    Print(stderr, QStringLiteral("mirelvane-analyze: %1\n").arg(message));
    return exit;
}
}  // namespace

int main(int argc, char** argv) {
    // A closed standard output ("| head -1") is no crash.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // The messages and the table's words in the user's language: beside the program first (the
    // build tree, a portable copy), then where a package puts them.
    ApplyToolLanguage(QStringList{app.applicationDirPath()} +
                      tFileLocations(app.applicationFilePath()).LanguageFolders());
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    tAnalyzeOptions options;
    const tAnalyzeParse parsed = ParseAnalyzeOptions(arguments, options);
    switch (parsed.result) {
        case tAnalyzeParse::Help:
            Print(stdout, AnalyzeUsage());
            return kAnalyzeDone;
        case tAnalyzeParse::Version:
            Print(stdout, AnalyzeVersion());
            return kAnalyzeDone;
        case tAnalyzeParse::Error:
            return Refuse(kAnalyzeUsage, parsed.error);
        case tAnalyzeParse::Run:
            break;
    }
    // JSON is read by programs: SI symbols whatever the language.
    const tUnitTexts units = options.json ? tUnitTexts() : tUnitTexts::Interface();
    tAnalysis analysis;
    if (const tAnalyzeError error = Analyze(options, units, analysis))
        return Refuse(error.exit, error.message);
    const QString report =
        options.json ? AnalysisJson(analysis) : AnalysisTable(analysis, QLocale::system());
    return Print(stdout, report) ? kAnalyzeDone : kAnalyzeOutput;
}
