#pragma once

#include <QWidget>

// The control of `window` called `name`; the test program stops when there is none.
template <typename T> T *findControl(const QWidget *window, const char *name)
{
    auto *widget = window->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}
