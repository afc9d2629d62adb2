#pragma once

#include <QLineEdit>

// A line edit in the XP look: the style's frame is replaced by two rings (see xp::drawRings).
// Colours and font come from the widget's palette (Base, Text) and font, as a form sets them.
class TPDJXPEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPDJXPEdit(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
