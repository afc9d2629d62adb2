#pragma once

#include <QWidget>

// The control of `form` called `name`; the test program stops when there is none.
template <typename T> T *findControl(const QWidget *form, const char *name)
{
    auto *widget = form->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}
