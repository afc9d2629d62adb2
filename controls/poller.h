#pragma once

#include <QTimer>
#include <chrono>

// Starts a named timer owned by `owner` that calls `tick` on `owner` every `interval`. The windows
// poll one another through such timers; the name lets tests find them.
template <typename Owner>
QTimer *startPoller(Owner *owner, const char *name, std::chrono::milliseconds interval,
                    void (Owner::*tick)())
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    QObject::connect(timer, &QTimer::timeout, owner, tick);
    timer->start(interval);
    return timer;
}
