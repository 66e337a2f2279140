#pragma once

// ballsim for the benchmarks that stream from a ball: started on a pseudo-terminal of its own,
// its path read from its first line, stopped at the end; the waits and CPU figures of such a
// benchmark, and its main.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "app/log_file.h"
#include "app/steady_clock.h"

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

// Runs the event loop until `done` or `seconds` have passed.
template <typename Done>
void WaitFor(Done done, double seconds) {
    const double end = SteadySeconds() + seconds;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || SteadySeconds() >= end) loop.quit();
    });
    poll.start(20);
    loop.exec();
}

inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The process's share of a core over `seconds` of its event loop.
inline double CpuPercentOver(double seconds) {
    const double cpu0 = ProcessCpuSeconds(), wall0 = SteadySeconds();
    WaitFor([] { return false; }, seconds);
    return 100 * (ProcessCpuSeconds() - cpu0) / (SteadySeconds() - wall0);
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
