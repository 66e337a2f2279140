#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a page of the class view is made for.
struct tWebPageConfig {
    bool teacher = false;  // the page offers Start, Stop and Mark
    QString key;           // the key the page was loaded with (for /live?view=KEY)
    int ball = 1;          // the ball the page shows (&ball=N), 1-based
    QStringList balls;     // the balls' port names, in order
};

// The page: one HTML document, its script and styles inline, its texts in the interface language.
QByteArray ClassViewPage(const tWebPageConfig& config);
