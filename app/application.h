#pragma once

#include <QApplication>
#include <exception>

// The application object. An exception that escapes any handler ends up in notify(), which shows
// it in the error box and lets the program go on. Handlers that can fail catch their own failure
// and show it with showFailure(), so that nothing is thrown through Qt's delivery.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The error box: captioned "Whois", with the failure's message and withFullStop.
void showFailure(std::exception_ptr failure);

// The error box's text: a full stop is added to a message that ends in a character above ".".
QString withFullStop(const QString &message);

// Start-up, the message loop and the end: the whole program.
int runProgram(int &argc, char **argv);
