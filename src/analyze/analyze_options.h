#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "analysis/fit.h"

// The command line of mirelvane-analyze.
struct tAnalyzeOptions {
    QString file;                            // FILE: a journal or an export
    std::optional<double> from;              // --from SECONDS; none: the record's first sample
    std::optional<double> to;                // --to SECONDS; none: its last
    QString channel = QStringLiteral("ax");  // --channel NAME: an identifier or a shown name
    std::optional<tFitKind> fit;             // --fit KIND
    bool spectrum = false;                   // --spectrum
    bool integral = false;                   // --integral
    bool statistics = false;                 // --statistics
    bool json = false;                       // --json
    bool listChannels = false;               // --list-channels

    // True when something is computed over the span; --list-channels alone needs none.
    bool NeedsSpan() const { return !listChannels || fit || spectrum || integral || statistics; }
};

// Exit codes.
enum tAnalyzeExit {
    kAnalyzeDone = 0,
    kAnalyzeOutput = 1,  // the report could not be written (a full disk, a closed pipe)
    kAnalyzeUsage = 2,   // a bad option or value, an unknown channel or fit kind
    kAnalyzeFile = 3,    // the file cannot be read or is no record
    kAnalyzeSpan = 4,    // the span is reversed, outside the record, or has too few samples
    kAnalyzeNoFit = 5,   // the fit did not converge
};

struct tAnalyzeParse {
    enum Result { Run, Help, Version, Error } result = Run;
    QString error;  // one line in the interface language, for Error
};

// Reads the arguments after the program's name. "--name=value" and "--name value" both work;
// a number of seconds may have a decimal point or the user's decimal comma.
tAnalyzeParse ParseAnalyzeOptions(const QStringList& arguments, tAnalyzeOptions& options);

// The channel of a name among the measured and the built-in derived ones, as the analysis
// numbers them (tDerivedChannels); -1 for none.
int FindAnalyzeChannel(const QString& name);

// The text of --help and of --version.
QString AnalyzeUsage();
QString AnalyzeVersion();
