#pragma once

#include <QCollator>
#include <QListWidget>

// A list box that keeps its items sorted itself: alphabetical for the user's locale, letter case
// ignored. Rows are 16 px high and drawn as plain text in the palette's Base and Text colours, the
// selected one in Highlight colours. Items go in through add() only: QListWidget's own insert
// functions would break the order.
class SortedListBox : public QListWidget {
    Q_OBJECT
public:
    explicit SortedListBox(QWidget *parent = nullptr);

    // Inserts `text` at its place in the order, after any items that compare equal to it;
    // the selected item stays selected.
    void add(const QString &text);
    void remove(int index);
    QString itemText(int index) const;
    // The selected item's index, -1 when none is selected.
    int selectedIndex() const;

    static constexpr int ItemHeight = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QCollator collator_;
};
