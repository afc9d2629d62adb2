#include "windows/programwindow.h"

#include "desktop/x11window.h"
#include "pictures/pictures.h"
#include "widgets/autosizelabels.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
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

constexpr Qt::WindowFlags FormHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowCloseButtonHint;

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
    : QWidget(parent, type | FormHints)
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
    // create(), not winId(): winId() would mark this window native and so, through its parent,
    // every control of the main window too.
    create();
    placement_.placeAtFirstShowing();
    show();
    raise();
    activateWindow();
}

void ProgramWindow::restore()
{
    takenAlong_.restore();
}

void ProgramWindow::takeAlongWhenMinimized(const QList<ProgramWindow *> &windows)
{
    QList<TakenAlong *> companions;
    for (ProgramWindow *window : windows)
        companions.append(&window->takenAlong_);
    minimizeTogether_.takeAlong(companions);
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

bool ProgramWindow::event(QEvent *event)
{
    // A spontaneous show is the window coming back from minimized: it is mapped already.
    if (event->type() == QEvent::Show && !event->spontaneous() && windowHandle())
        prepareMapping();
    return QWidget::event(event);
}

bool ProgramWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    placement_.nativeEvent(eventType, message);
    return QWidget::nativeEvent(eventType, message, result);
}
