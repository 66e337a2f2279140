#pragma once

#include <QAction>
#include <QLatin1String>
#include <QObject>
#include <gtest/gtest.h>

// A component of a window found by its Qt object name, which is its name in the window
// definition ("acDeviceStart", "vleData", "chAccGyro"). Tests reach components this way, not
// through the members of whichever class builds them, so that moving a component into a part of
// the window of its own changes no test. A name that is missing, or that two components share
// (the lookup would take either), fails the test where it was asked for, and a missing one gives
// null.
template <class T>
T* Child(const QObject& parent, const char* name) {
    const QList<T*> found = parent.findChildren<T*>(QLatin1String(name));
    if (found.size() == 1) return found.first();
    ADD_FAILURE() << found.size() << " components of class " << T::staticMetaObject.className()
                  << " named \"" << name << "\" in " << parent.objectName().toStdString();
    return found.value(0, nullptr);
}

// Actions belong to the window (their shortcuts work wherever the focus is), menu entries to
// their menus; either is found by name.
inline QAction* Action(const QObject& parent, const char* name) {
    return Child<QAction>(parent, name);
}
