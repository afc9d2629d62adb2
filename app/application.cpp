#include "app/application.h"

#include "accessibility/accessiblecontrols.h"
#include "app/errorbox.h"
#include "app/mainwindow.h"

#include <QLibraryInfo>
#include <malloc.h>
#include <memory>

namespace {

const QString ApplicationTitle = QStringLiteral("Whois");

void choosePlatform(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto platform =
        platformForSession(arguments, qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                           qgetenv("XDG_SESSION_TYPE"));
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
}

// glibc raises its threshold for taking a block straight from the system whenever such a block is
// freed. After one large reply the next one's tens of megabytes would come from the heap, be
// copied each time they grow and stay with the program once freed. At a fixed threshold (glibc's
// own default) large blocks come from the system, grow in place and go back when freed.
void keepLargeBlocksOutOfTheHeap()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Only the application name: a display name would be appended to every window title.
    setApplicationName(ApplicationTitle);
    keepLargeBlocksOutOfTheHeap();
    speakRussian();
    installAccessibleControls();
}

// Qt's own texts (the save dialog, the message box's button, the edits' context menus) in the
// program's language, whatever the user's locale.
void Application::speakRussian()
{
    if (qtTexts_.load(QStringLiteral("qtbase_ru"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTexts_);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    cursorBlink_.noteEvent(event->type());
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showFailure(std::current_exception());
        return true;
    }
}

std::optional<QByteArray> platformForSession(const QStringList &arguments,
                                             const QByteArray &chosenPlatform,
                                             const QByteArray &waylandDisplay,
                                             const QByteArray &sessionType)
{
    const bool chosen = !chosenPlatform.isEmpty() ||
                        arguments.contains(QStringLiteral("-platform")) ||
                        arguments.contains(QStringLiteral("--platform"));
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    if (chosen || !wayland)
        return std::nullopt;
    return QByteArray("xcb;wayland");
}

int runProgram(int &argc, char **argv)
{
    choosePlatform(argc, argv);
    Application application(argc, argv);
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>();
    } catch (...) {
        showFailure(std::current_exception(), QStringLiteral("Application Error"));
        return 1;
    }
    window->bringUp();
    return application.exec();
}
