#pragma once

// A form's widget by object name and type; a missing one ends the test
// program at once, naming the widget.

#include <QWidget>

template <typename T>
T* Child(QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(name);
    if (!child)
        qFatal("missing child %s", name);
    return child;
}
