#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

#include "ui/chart.h"
#include "ui/window_fixture.h"
#include "ui/window_state.h"

// A shown window with two seconds of a stopped record: ax a sine of 5 m/s² (the red line of the
// first page), ay a steady 2 m/s², the rest at rest; every page's time axis over the record.
struct PictureWindow {
    WindowFixture f;
    TfmMain& w = f.Window();

    PictureWindow() {
        w.resize(1100, 800);
        f.Show();
        PrepareLiveCharts(w);
        for (int i = 0; i <= 200; ++i) {
            const double t = i / 100.0;
            double values[kChannelCount] = {5 * std::sin(2 * M_PI * t), 2};
            AppendSample(w, t, values);
        }
        EnableChartReview(w);
        for (TChart* chart : Charts(w)) {
            chart->BottomAxis()->setRange(0, 2);
            chart->replot();
        }
    }
    // The three pages of channels, as a picture of all pages stacks them.
    QVector<TChart*> Pages() const {
        return {Child<TChart>(w, "chAccGyro"), Child<TChart>(w, "chAccAng"),
                Child<TChart>(w, "chGyroAng")};
    }
};

// Pixels close to the pure red of ax's line (a rasterizer's edges blend a little).
inline int RedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 70 && c.blue() < 70;
        }
    return count;
}

// The poppler tools read back what a PDF shows; the tests that need them are skipped where they
// are missing (scripts/test installs them).
inline bool HasPoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The PDF's text, pages separated by form feeds.
inline QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's first page at 100 dpi.
inline QImage PdfFirstPage(const QString& pdf, const QString& prefix) {
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                       QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("100"),
                       QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}
