#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <limits>
#include <vector>

#include "analysis/span_analysis.h"
#include "model/event_marks.h"

class TChart;

// What the report of one run shows. The caller gathers it from the run in review and sets the
// charts' axes to the span between the time origin and the cursor (the whole record when they
// are not set); the writer only lays it out.
struct tReportContent {
    // The title: the record's start, the ball's port, how long it ran, the run's label.
    QDateTime start;
    QString port;
    double durationSeconds = 0;
    QString runLabel;
    // The span on the charts, in seconds on the export's axis; NaN leaves its line out.
    double spanFrom = std::numeric_limits<double>::quiet_NaN();
    double spanTo = std::numeric_limits<double>::quiet_NaN();
    // Drawn one under the other on the first page, as they stand.
    QVector<TChart*> charts;
    // The statistics table as the review shows it (StatisticsTitles, StatisticsRows).
    QStringList statisticsTitles;
    QList<QStringList> statisticsRows;
    // One table each: the fitted curve's parameters with standard errors, R², the integral and
    // the slope (AnalysisRows).
    QVector<tSpanAnalysis> fits;
    // The record's event marks, listed with their times counted from `origin`.
    std::vector<tEventMark> marks;
    double origin = 0;
    // The page footer; empty gives ReportFooter().
    QString footer;
};

struct tReportResult {
    bool ok = false;
    QString message;   // why it failed, in the interface language; empty when written
    QString fileName;  // the file written, with the extension ReportFileName gave it
};

// `name` with ".pdf" added unless it ends so, in any case ("run 3" → "run 3.pdf").
QString ReportFileName(const QString& name);
// The save dialog's filter, in the interface language.
QString ReportFilter();
// The program's name and version, as the report's footer names them.
QString ReportFooter();

// Writes the report as an A4 portrait PDF in the interface language: the title and the charts
// on the first page, the tables after them, going on to another page where they do not fit.
// The file is put in place at once: on failure nothing of that name is left or changed.
tReportResult WriteReport(const tReportContent& content, const QString& fileName);
