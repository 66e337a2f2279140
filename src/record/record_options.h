#pragma once

#include <QString>
#include <QStringList>

#include "model/trigger.h"
#include "web/web_view.h"

// The command line of mirelvane-record.
struct tRecordOptions {
    enum Format { Window, Data, Bids };

    QStringList ports;     // --port PATH, in order; empty: --all or the first ball found
    bool all = false;      // --all: every ball that answers
    double duration = 0;   // --duration SECONDS; 0: no limit
    long long lines = 0;   // --lines N; 0: no limit
    QString out = QStringLiteral(".");  // --out DIR
    QString name;          // --name TEXT; empty: the journal's start time
    Format format = Window;             // --format window|data|bids
    QString config;        // --config FILE
    QString subject = QStringLiteral("01");         // --subject LABEL (BIDS)
    QString task = QStringLiteral("recording");     // --task LABEL (BIDS)
    bool quiet = false;    // --quiet: only events and errors
    // --trigger EXPR: every ball is armed instead of started, with `trigger` as the balls take
    // it: the condition, --pre (`preSet` when given), --duration (each record's length from its
    // trigger; the recording's own length then has no timer) and --repeat (`rearm`).
    bool triggered = false;
    tTriggerSettings trigger;
    bool preSet = false;
    // --web [ADDR:]PORT: the class view of every ball, served while recording.
    bool web = false;
    tWebEndpoint webEndpoint;
};

struct tRecordParse {
    enum Result { Run, Help, Version, Error } result = Run;
    QString error;  // one line, for Error
};

// Reads the arguments after the program's name. "--name=value" and "--name value" both work.
tRecordParse ParseRecordOptions(const QStringList& arguments, tRecordOptions& options);

// The text of --help and of --version.
QString RecordUsage();
QString RecordVersion();

// Exit codes.
enum tRecordExit {
    kExitDone = 0,
    kExitUsage = 2,
    kExitNoBall = 3,
    kExitBallLost = 4,
    kExitFileFailed = 5,
};
