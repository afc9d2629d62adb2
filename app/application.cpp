#include "app/application.h"

#include "app/mainwindow.h"

#include <QFont>
#include <QMessageBox>
#include <exception>
#include <memory>

namespace {

const QString applicationTitle = QStringLiteral("Whois");

void showError(const QString &caption, const QString &message)
{
    QMessageBox::critical(nullptr, caption, withFullStop(message));
}

QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

// The forms name the classic Windows faces; these are their look-alikes on Linux.
void substituteFonts()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Only the application name: a display name would be appended to every window title.
    setApplicationName(applicationTitle);
    substituteFonts();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showFailure(std::current_exception());
        return true;
    }
}

void showFailure(std::exception_ptr failure)
{
    showError(applicationTitle, messageOf(failure));
}

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

int runProgram(int &argc, char **argv)
{
    Application application(argc, argv);
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>();
    } catch (...) {
        showError(QStringLiteral("Application Error"), messageOf(std::current_exception()));
        return 1;
    }
    window->bringUp();
    return application.exec();
}
