#pragma once

#include <QAbstractButton>

// A self-drawn push button in the XP look: a light face in a dark-blue rounded frame, the caption
// centred in the widget's font and the palette's ButtonText colour. An orange ring shows under
// the pointer, a blue one while it has the focus; held down, the face turns grey. It clicks on
// release over it, on Space (QAbstractButton) and on Enter or Return.
class XpPushButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit XpPushButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
