#include "windows/programwindow.h"

#include "desktop/x11window.h"
#include "pictures/pictures.h"
#include "widgets/autosizelabels.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {

bool isInput(QEvent::Type type)
{
    if (InputFence::isStamped(type))
        return true;
    switch (type) {
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::Enter:
    case QEvent::ToolTip:
        return true;
    default:
        return false;
    }
}

constexpr Qt::WindowFlags formHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowCloseButtonHint;

using namespace std::chrono_literals;

// How long a window manager that lists minimize among a window's allowed actions may take to
// minimize it before the program takes it as refused: managers answer at once.
constexpr auto MinimizeAnswerLimit = 500ms;

// The window manager's frame, as last seen on any of our windows: windows not yet shown have
// none, and their frame is most likely the same.
QMargins knownFrame;

// One filter for the whole application: input that a window does not take goes no further.
class InputGate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (isInput(event->type()) && watched->isWidgetType()) {
            auto *window = qobject_cast<ProgramWindow *>(static_cast<QWidget *>(watched)->window());
            if (window && !window->takesInput(event))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void installInputGate()
{
    static QPointer<InputGate> gate;
    if (gate)
        return;
    gate = new InputGate(qApp);
    qApp->installEventFilter(gate);
}

} // namespace

ProgramWindow::ProgramWindow(QWidget *parent, Qt::WindowType type)
    : QWidget(parent, type | formHints)
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setWindowIcon(programIcon());
    installInputGate();
}

void ProgramWindow::setInputEnabled(bool enabled)
{
    if (enabled && !enabled_)
        fence_.raise();
    enabled_ = enabled;
    announceInputState();
}

// The flag changes what every control reports as its enabled state.
void ProgramWindow::announceInputState()
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.disabled = true;
    for (QWidget *control : findChildren<QWidget *>()) {
        if (control->isWindow())
            continue;
        QAccessibleStateChangeEvent event(control, changed);
        QAccessible::updateAccessibility(&event);
    }
}

bool ProgramWindow::takesInput(const QEvent *event)
{
    return enabled_ && !fence_.holdsBack(event);
}

void ProgramWindow::fixSize()
{
    setFixedSize(size());
}

void ProgramWindow::stayOnTopWhileActive()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &ProgramWindow::followApplicationState);
    followApplicationState(QGuiApplication::applicationState());
}

void ProgramWindow::followApplicationState(Qt::ApplicationState state)
{
    const bool onTop = state == Qt::ApplicationActive;
    // Switched on the native window: QWidget::setWindowFlags would hide a shown window.
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void ProgramWindow::bringUp()
{
    if (isVisible())
        return;
    if (!placed_) {
        centreOnScreen();
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}

QPoint ProgramWindow::centredPosition(QSize screen, QSize outer)
{
    return {std::max(0, (screen.width() - outer.width()) / 2),
            std::max(0, (screen.height() - outer.height()) / 2)};
}

QPoint ProgramWindow::centredClient(QRect screen, QSize client, QMargins frame)
{
    return screen.topLeft() + centredPosition(screen.size(), client.grownBy(frame)) +
           QPoint(frame.left(), frame.top());
}

ProgramWindow::Leaving
ProgramWindow::howToTakeAlong(const std::optional<QByteArrayList> &allowedActions)
{
    if (!allowedActions || allowedActions->contains("_NET_WM_ACTION_MINIMIZE"))
        return Leaving::Minimized;
    return Leaving::Withdrawn;
}

void ProgramWindow::restore()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
}

void ProgramWindow::takeAlongWhenMinimized(const QList<ProgramWindow *> &windows)
{
    companions_.clear();
    for (ProgramWindow *window : windows)
        companions_.append(window);
}

void ProgramWindow::stayOutOfTaskBar()
{
    outOfTaskBar_ = true;
}

void ProgramWindow::setEntryName(const QString &name)
{
    entryName_ = name;
}

void ProgramWindow::sizeLabelsWhenShown()
{
    labelsToSize_ = true;
}

void ProgramWindow::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // create(), not winId(): winId() would mark this window native and so, through its parent,
    // every control of the main window too.
    create();
    // Before its first mapping a window has no frame yet; the window manager can say which it
    // will get. Failing that, the frame our other windows got is the best guess, and the frame
    // is checked again once the window is up (recentreForFrame).
    QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        frame = x11::requestFrame(windowHandle()).value_or(knownFrame);
    placeCentred(screen, frame);
}

void ProgramWindow::placeCentred(const QScreen *screen, QMargins frame)
{
    // The client area's place: it does not depend on how far Qt has learnt the frame yet.
    setGeometry(QRect(centredClient(screen->geometry(), size(), frame), size()));
}

// Once the window manager has framed the window, as it says (KWin and fluxbox cannot be asked
// before) or, failing that, as Qt finds by the first activation: if the window does not stand
// centred for that frame, centre it again. The user cannot have moved a window without a frame.
// A frame of nothing, or one that reaches into the window (what Qt finds while the manager's
// frame window is still 1 x 1), is the manager not having framed the window yet.
void ProgramWindow::recentreForFrame(std::optional<QMargins> frame)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!frame || frame->isNull() || !screen ||
        std::min({frame->left(), frame->top(), frame->right(), frame->bottom()}) < 0)
        return;
    frameSeen_ = true;
    knownFrame = *frame;
    const QPoint centred = centredClient(screen->geometry(), size(), *frame);
    if (x11::clientPlace(windowHandle()).value_or(geometry().topLeft()) != centred)
        placeCentred(screen, *frame);
}

// Before the native window is mapped: the labels sized, if still to do, and what the window
// manager must know at mapping.
void ProgramWindow::prepareMapping()
{
    if (std::exchange(labelsToSize_, false))
        autoSizeLabels(this);
    if (outOfTaskBar_)
        x11::keepOutOfTaskBar(windowHandle());
    if (!entryName_.isEmpty())
        x11::setIconName(windowHandle(), entryName_);
}

void ProgramWindow::followMinimized()
{
    if (isMinimized()) {
        for (const auto &window : std::as_const(companions_)) {
            if (window && window->isVisible() && !window->isMinimized()) {
                minimizedAlong_.append(window);
                window->goAlong();
            }
        }
        return;
    }
    const auto along = std::exchange(minimizedAlong_, {});
    for (const auto &window : along)
        if (window && window->isVisible())
            window->comeBack();
}

void ProgramWindow::goAlong()
{
    goneAlong_ = true;
    if (howToTakeAlong(x11::allowedActions(windowHandle())) == Leaving::Withdrawn) {
        withdrawnAt_ = x11::withdraw(windowHandle());
        return;
    }
    setWindowState(windowState() | Qt::WindowMinimized);
    QTimer::singleShot(MinimizeAnswerLimit, this, &ProgramWindow::withdrawIfNotMinimized);
}

// A window manager that offers minimize may still ignore the request.
void ProgramWindow::withdrawIfNotMinimized()
{
    if (!goneAlong_ || withdrawnAt_ || !isVisible() || x11::isIconic(windowHandle()).value_or(true))
        return;
    // Qt took the request for done; the window is to come back by putBack, not by restoring.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    withdrawnAt_ = x11::withdraw(windowHandle());
}

void ProgramWindow::comeBack()
{
    goneAlong_ = false;
    if (const auto place = std::exchange(withdrawnAt_, std::nullopt)) {
        prepareMapping();
        x11::putBack(windowHandle(), *place);
        return;
    }
    restore();
}

bool ProgramWindow::event(QEvent *event)
{
    // A spontaneous show is the window coming back from minimized: it is mapped already.
    if (event->type() == QEvent::Show && !event->spontaneous() && windowHandle())
        prepareMapping();
    // Hidden by the program, the window no longer comes back with the minimized window.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        goneAlong_ = false;
        withdrawnAt_.reset();
    }
    // Read from the server: Qt's own idea of the frame may still be the frameless one it found
    // before the mapping.
    if (event->type() == QEvent::WindowActivate && !frameSeen_ && windowHandle())
        recentreForFrame(
            x11::frameExtents(windowHandle()).value_or(windowHandle()->frameMargins()));
    return QWidget::event(event);
}

bool ProgramWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (!frameSeen_ && windowHandle() && x11::isFrameChange(eventType, message))
        recentreForFrame(x11::frameExtents(windowHandle()));
    return QWidget::nativeEvent(eventType, message, result);
}

void ProgramWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        followMinimized();
    QWidget::changeEvent(event);
}
