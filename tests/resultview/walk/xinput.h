#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>

typedef struct _XDisplay Display;

// Input given through the X server, as a user's mouse and keyboard give it (XTest, as xdotool
// does): the events reach the program with the server's time stamps and in the order and shape
// the server makes them. After each event a marker is sent to `window` behind it; the program
// has taken the event once the marker has come back through its own connection.
class XInput : public QAbstractNativeEventFilter {
public:
    // False when there is no X display.
    bool open();
    ~XInput() override;
    void setMarkerWindow(unsigned long window) { window_ = window; }

    void moveTo(QPoint global);
    void button(int button, bool down);
    // An X keysym.
    void key(unsigned long keysym, bool down);
    // Sends the marker; arrived() is true once the program has read every event before it.
    void mark();
    bool arrived() const { return seen_ >= sent_; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    Display *display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long marker_ = 0;
    int sent_ = 0;
    int seen_ = 0;
};
