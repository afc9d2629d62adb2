#pragma once

#include "app/cursorblink.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <QTranslator>
#include <optional>

// The application object. An exception that escapes any handler ends up in notify(), which shows
// it in the error box and lets the program go on. Handlers that can fail catch their own failure
// and show it with showFailure(), so that nothing is thrown through Qt's delivery.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void speakRussian();

    // Sees every event notify() delivers, also those of the translator leaving: it goes last.
    CursorBlinkTimeout cursorBlink_;
    QTranslator qtTexts_;
};

// The Qt platform to start on: X11 (with Wayland as a fall-back) on a Wayland session, where
// windows could not be placed or kept on top; nothing when the user chose a platform (a
// -platform argument or QT_QPA_PLATFORM) or the session is not Wayland.
std::optional<QByteArray> platformForSession(const QStringList &arguments,
                                             const QByteArray &chosenPlatform,
                                             const QByteArray &waylandDisplay,
                                             const QByteArray &sessionType);

// Start-up, the message loop and the end: the whole program.
int runProgram(int &argc, char **argv);
