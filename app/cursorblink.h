#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <chrono>

// Text cursors blink for a while after the user last typed, clicked or moved the focus, and then
// stay lit until the next time, as on GTK desktops: a program left alone with a field in focus
// would otherwise wake twice a second for the blink alone. Works through the application's cursor
// flash time, which every text control follows as it changes.
class CursorBlinkTimeout : public QObject {
public:
    // GTK's default.
    static constexpr std::chrono::milliseconds DefaultTimeout{10'000};

    explicit CursorBlinkTimeout(std::chrono::milliseconds timeout = DefaultTimeout,
                                QObject *parent = nullptr);
    ~CursorBlinkTimeout() override;

    // Call for every event the application delivers: input of the user starts the blinking anew.
    void noteEvent(QEvent::Type type);

private:
    void blink();
    void stayLit();

    int flashTime_; // the platform's
    QTimer timeout_;
};
