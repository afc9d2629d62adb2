#pragma once

#include <QLineEdit>

// A line edit in the XP look: the style's frame is replaced by two rings (see xp::drawRings).
// Colours and font come from the widget's palette (Base, Text) and font, as a form sets them.
class XpLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit XpLineEdit(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
