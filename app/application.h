#pragma once

#include <QApplication>

// The application object. An exception that escapes any handler ends up in notify(), which shows
// it in the error box and lets the program go on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The error box's text: a full stop is added to a message that ends in a character above ".".
QString withFullStop(const QString &message);

// Start-up, the message loop and the end: the whole program.
int runProgram(int &argc, char **argv);
