#pragma once

#include <QClipboard>
#include <QLineEdit>

// A line edit in the XP look: the style's frame is replaced by two rings (see xp::drawRings).
// Colours and font come from the widget's palette (Base, Text) and font, as a form sets them.
// Its text is always one line: what it shows is what a query sends. Pasted text goes in as
// pastedLine() makes it; however else text comes in (a drop, an input method, from code), a line
// break becomes a space, as the field draws it, and any other C0 control stays out.
// There is no length limit.
class XpLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit XpLineEdit(QWidget *parent = nullptr);

    // A pasted text as one line: the line breaks at its ends dropped, each inner one (CR, LF or
    // CR LF) a space, every other C0 control (NUL included) left out.
    static QString pastedLine(const QString &pasted);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The ways QLineEdit pastes: the paste keys, the middle button, the context menu.
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void pasteFrom(QClipboard::Mode mode);
};
