#pragma once

// ballsim for the benchmarks that stream from a ball: started on a pseudo-terminal of its own,
// its path read from its first line, stopped at the end; and the main of such a benchmark.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "app/log_file.h"

// ballsim lies in bin/ beside the benchmark's bench/ folder, unless BALLSIM names it.
inline QString BallsimProgram() {
    const QString given = qEnvironmentVariable("BALLSIM");
    if (!given.isEmpty()) return given;
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/ballsim"))
        .absoluteFilePath();
}

struct Ballsim {
    explicit Ballsim(const QStringList& arguments) {
        process.start(BallsimProgram(), arguments);
        QByteArray line;
        while (process.waitForReadyRead(10000) && !line.contains('\n'))
            line += process.readAllStandardOutput();
        path = QString::fromLocal8Bit(line.left(line.indexOf('\n')));
    }
    ~Ballsim() {
        process.terminate();
        process.waitForFinished(5000);
    }
    QProcess process;
    QString path;
};

// The main of a benchmark program that needs Qt's event loop: the log goes nowhere.
inline int RunBenchmarksInQt(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tLogFile log(QStringLiteral("/nonexistent/bench.log"), QStringList{QStringLiteral("bench")});
    LogFile = &log;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LogFile = nullptr;
    return 0;
}
