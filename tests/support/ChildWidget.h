#pragma once

// Finds a widget of a form by its object name; a missing one ends the test
// program, since every later step would read a null pointer.

#include <QObject>
#include <QtGlobal>

namespace OrvaneTest {

template <typename T>
T* Child(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(name);
    if (!child)
        qFatal("missing child %s", name);
    return child;
}

}  // namespace OrvaneTest
