#include "desktop/takenalong.h"

#include "desktop/x11window.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <utility>

namespace {

using namespace std::chrono_literals;

// How long a window manager that lists minimize among a window's allowed actions may take to
// minimize it before the program takes it as refused: managers answer at once.
constexpr auto MinimizeAnswerLimit = 500ms;

} // namespace

TakenAlong::TakenAlong(QWidget *window, std::function<void()> prepareMapping)
    : window_(window), prepareMapping_(std::move(prepareMapping))
{
    window_->installEventFilter(this);
}

TakenAlong::Leaving TakenAlong::howToLeave(const std::optional<QByteArrayList> &allowedActions)
{
    if (!allowedActions || allowedActions->contains("_NET_WM_ACTION_MINIMIZE"))
        return Leaving::Minimized;
    return Leaving::Withdrawn;
}

bool TakenAlong::leave()
{
    if (!window_->isVisible() || window_->isMinimized())
        return false;
    gone_ = true;
    if (howToLeave(x11::allowedActions(window_->windowHandle())) == Leaving::Withdrawn) {
        withdrawnAt_ = x11::withdraw(window_->windowHandle());
        return true;
    }
    window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
    QTimer::singleShot(MinimizeAnswerLimit, this, &TakenAlong::withdrawIfNotMinimized);
    return true;
}

// A window manager that offers minimize may still ignore the request.
void TakenAlong::withdrawIfNotMinimized()
{
    if (!gone_ || withdrawnAt_ || !window_->isVisible() ||
        x11::isIconic(window_->windowHandle()).value_or(true))
        return;
    // Qt took the request for done; the window is to come back by putBack, not by restoring.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    withdrawnAt_ = x11::withdraw(window_->windowHandle());
}

void TakenAlong::comeBack()
{
    if (!window_->isVisible())
        return;
    gone_ = false;
    if (const auto place = std::exchange(withdrawnAt_, std::nullopt)) {
        prepareMapping_();
        x11::putBack(window_->windowHandle(), *place);
        return;
    }
    restore();
}

void TakenAlong::restore()
{
    if (window_->isMinimized())
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
}

bool TakenAlong::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        gone_ = false;
        withdrawnAt_.reset();
    }
    return QObject::eventFilter(watched, event);
}
