#pragma once

// mirelvane-record as a test starts it, and what it writes.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <vector>

inline const QString kRecorder = QStringLiteral(MIRELVANE_BIN_DIR "/mirelvane-record");

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Recorder {
    QProcess process;
    QByteArray out;

    void Start(const QStringList& arguments) {
        process.setProgram(kRecorder);
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }
    bool WaitFor(const QByteArray& text, int ms = 30000) {
        return QTest::qWaitFor([&] {
            process.waitForReadyRead(20);
            out += process.readAllStandardOutput();
            return out.contains(text) || process.state() == QProcess::NotRunning;
        }, ms) && out.contains(text);
    }
    int Finish(int ms = 60000) {
        if (!process.waitForFinished(ms)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        out += process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    QByteArray Errors() { return process.readAllStandardError(); }
};


// The rows of a data export: the columns by name.
struct DataFile {
    QList<QByteArray> header;
    std::vector<std::vector<double>> rows;
    explicit DataFile(const QString& path) {
        const QList<QByteArray> lines = ReadAll(path).split('\n');
        if (lines.isEmpty()) return;
        header = lines[0].split('\t');
        for (int i = 1; i < lines.size(); ++i) {
            if (lines[i].isEmpty()) continue;
            std::vector<double> row;
            for (const QByteArray& cell : lines[i].split('\t')) row.push_back(cell.toDouble());
            rows.push_back(row);
        }
    }
    std::vector<double> Column(const char* name) const {
        const int k = int(header.indexOf(name));
        std::vector<double> column;
        for (const auto& row : rows) column.push_back(k >= 0 && k < int(row.size()) ? row[k] : NAN);
        return column;
    }
};
