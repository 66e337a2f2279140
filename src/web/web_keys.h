#pragma once

#include <QString>

// The keys of a class view: one for the viewers, one for the teacher, each 128 random bits from
// the system's generator as 32 hexadecimal digits, new each time the view starts.
enum class tWebRole { None, Viewer, Teacher };

struct tWebKeys {
    QString viewer;
    QString teacher;

    static tWebKeys Fresh();
    // What a key given in a request allows; None for a missing or wrong one. Compared in time
    // that does not depend on where the texts differ.
    tWebRole RoleOf(const QString& key) const;
};
