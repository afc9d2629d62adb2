#pragma once

#include <QWidget>

// A horizontal progress bar drawn as a shaded tube: red from the left up to the position, dark
// grey beyond, inside a yellow ring between bevels, with the percentage centred over it. It
// repaints at once (the caller may hold the event loop) whenever a change alters the length of
// the fill or the text, and not at all otherwise. It looks the same enabled or disabled.
class CylinderProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int min READ min WRITE setMin)
    Q_PROPERTY(int max READ max WRITE setMax)
    Q_PROPERTY(int position READ position WRITE setPosition)
public:
    explicit CylinderProgressBar(QWidget *parent = nullptr);

    int min() const { return min_; }
    int max() const { return max_; }
    int position() const { return position_; }
    // A value equal to the other bound moves one past it; one that would cross it is ignored.
    void setMin(int value);
    void setMax(int value);
    // Clamped to [min, max].
    void setPosition(int value);

    // The percentage rounded half to even followed by ".", or "Конец" at 100.
    QString displayText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void change(int min, int max, int position);
    int percent() const;
    int fillLength() const;

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};
