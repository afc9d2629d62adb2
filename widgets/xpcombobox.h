#pragma once

#include <QComboBox>

// A drop-down list with no edit part in the XP look. Every entry, in the list and in the closed
// box, is drawn on a 15 px row in the palette's Base and Text colours of the active group (so a
// disabled box looks the same), the highlighted entry in Highlight and HighlightedText. The list
// is as wide as the box and shows 12 entries at a time.
class XpComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int RowHeight = 15;

    explicit XpComboBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
