#pragma once

#include <QTimer>
#include <chrono>

// Starts a named timer owned by `owner` that calls each of `ticks` on `owner`, in that order,
// every `interval`. The windows poll one another through such timers; the name lets tests find
// them.
template <typename Owner, typename... Ticks>
QTimer *startPoller(Owner *owner, const char *name, std::chrono::milliseconds interval,
                    Ticks... ticks)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    (QObject::connect(timer, &QTimer::timeout, owner, ticks), ...);
    timer->start(interval);
    return timer;
}
