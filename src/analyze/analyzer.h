#pragma once

#include <QString>
#include <QVector>
#include <bitset>
#include <optional>

#include "analysis/fit.h"
#include "analysis/spectrum.h"
#include "analysis/units.h"
#include "analyze/analyze_options.h"
#include "model/channels.h"
#include "model/span_statistics.h"

class tRecord;

// One channel the record can be analysed on: its identifier, the name shown and its unit.
struct tAnalyzeChannel {
    QString id;
    QString name;
    QString unit;
};

// What mirelvane-analyze found. A tool's result is there when it was asked for. A tool that
// fails makes the whole analysis fail, and then nothing of it is to be printed.
struct tAnalysis {
    QString file;
    bool listed = false;  // --list-channels: the channels the file has values for
    QVector<tAnalyzeChannel> channels;

    bool spanned = false;  // the span below was analysed
    tAnalyzeChannel channel;
    double from = 0;  // the times of the span's first and last sample with a value
    double to = 0;
    int samples = 0;

    std::optional<tFitResult> fit;
    std::optional<tSpectrum> spectrum;
    std::optional<double> integral;
    QString integralUnit;
    std::optional<tChannelStatistics> statistics;
    QString rateUnit;
    tUnitTexts units;  // the symbols of the seconds and the spectrum's frequencies
};

struct tAnalyzeError {
    int exit = kAnalyzeDone;  // tAnalyzeExit
    QString message;          // one line in the interface language
    explicit operator bool() const { return exit != kAnalyzeDone; }
};

// Reads the file and analyses it. `units` are the symbols the results carry: the SI ones for
// JSON, the interface language's for the table.
tAnalyzeError Analyze(const tAnalyzeOptions& options, const tUnitTexts& units, tAnalysis& out);

// The same over a record already read (`out.file` is left as it is). `present`: the measured
// channels the file has values of (an export may have some only); a channel made of a missing
// one is refused rather than analysed as zeros, and --list-channels leaves it out.
tAnalyzeError AnalyzeRecord(
    const tRecord& record, const tAnalyzeOptions& options, const tUnitTexts& units, tAnalysis& out,
    std::bitset<kChannelCount> present = std::bitset<kChannelCount>().set());
