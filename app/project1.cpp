/*
 * Runs the program from start to exit: sets up the application object, creates the four forms,
 * runs the event loop and takes the forms down again. An exception while the forms are created is
 * shown and ends the program with code 1; one from an event handler is shown and the program goes
 * on.
 */
#include "app/project1.h"

#include "app/unit1.h"
#include "windows/unit2.h"
#include "windows/unit3.h"
#include "windows/unit4.h"

#include <QFont>
#include <QMessageBox>
#include <exception>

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

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Only the application name: a display name would be appended to every window title.
    setApplicationName(applicationTitle);
    substituteFonts();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Event handlers run inside this call, so what a click handler throws is caught here
        // instead of unwinding further through Qt's event loop.
        return QApplication::notify(receiver, event);
    } catch (...) {
        showError(applicationTitle, messageOf(std::current_exception()));
        return true;
    }
}

QString withFullStop(const QString &message)
{
    // Compares character codes: "Done" gets a full stop, "Done." and "Done!" stay as they are
    // because "!" (0x21) is below "." (0x2E), and "?" (0x3F) is above it, so "Why?" becomes
    // "Why?.".
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void createForms()
{
    new TForm1; // sets Form1 itself, before its creation handler runs
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
}

void destroyForms()
{
    delete Form1; // owns the other three
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
}

int runProgram(int &argc, char **argv)
{
    TApplication application(argc, argv);
    try {
        createForms();
    } catch (...) {
        showError(QStringLiteral("Application Error"), messageOf(std::current_exception()));
        return 1;
    }
    Form1->Show();
    const int code = application.exec();
    // Widgets must be gone before the application object is destroyed at the end of this function.
    destroyForms();
    return code;
}
