#include "controls/programwindow.h"

#include "controls/pictures.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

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

// The window manager's frame, as last seen on any of our windows: windows not yet shown have
// none, and their frame is most likely the same.
QMargins knownFrame;

} // namespace

ProgramWindow::ProgramWindow(QWidget *parent, Qt::WindowType type)
    : QWidget(parent, type | formHints)
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setWindowIcon(programIcon());
    qApp->installEventFilter(this);
}

void ProgramWindow::setInputEnabled(bool enabled)
{
    if (enabled && !enabled_)
        fence_.raise();
    enabled_ = enabled;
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

void ProgramWindow::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // create(), not winId(): winId() would mark this window native and so, through its parent,
    // every control of the main window too.
    create();
    const QMargins frame = windowHandle()->frameMargins();
    centredWithFrame_ = frame.isNull() ? knownFrame : frame;
    const QSize outer = size().grownBy(centredWithFrame_);
    move(screen->geometry().topLeft() + centredPosition(screen->size(), outer));
}

bool ProgramWindow::event(QEvent *event)
{
    // By its first activation the window manager has framed the window: if the frame is not the
    // one it was centred with, centre it again before the user can have moved it.
    if (event->type() == QEvent::WindowActivate && !frameSeen_ && windowHandle()) {
        frameSeen_ = true;
        const QMargins frame = windowHandle()->frameMargins();
        if (!frame.isNull())
            knownFrame = frame;
        if (frame != centredWithFrame_)
            centreOnScreen();
    }
    return QWidget::event(event);
}

bool ProgramWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType() && isInput(event->type()) &&
        static_cast<QWidget *>(watched)->window() == this && !takesInput(event))
        return true;
    return QWidget::eventFilter(watched, event);
}
