#include "widgets/sortedlistbox.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

void drawDottedFocusRect(QPainter *painter, const QRect &rect, const QColor &color)
{
    QPen dots(color, 0);
    dots.setDashPattern({1, 1});
    painter->save();
    painter->setPen(dots);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

// A row as the classic fixed-height list box draws it: the text on one line, 2 px in, centred
// vertically and cut at the row's right edge.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor text =
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->fillRect(option.rect,
                          option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->save();
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        if (option.state & QStyle::State_HasFocus)
            drawDottedFocusRect(painter, option.rect, text);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {0, SortedListBox::ItemHeight};
    }
};

} // namespace

SortedListBox::SortedListBox(QWidget *parent) : QListWidget(parent), collator_(QLocale())
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
}

void SortedListBox::add(const QString &text)
{
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (collator_.compare(itemText(middle), text) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    insertItem(low, text);
}

void SortedListBox::remove(int index)
{
    // The view would select a neighbour of a removed current item; the selection is the user's.
    const int selected = selectedIndex();
    QListWidgetItem *kept = selected >= 0 && selected != index ? item(selected) : nullptr;
    delete takeItem(index);
    clearSelection();
    if (kept)
        kept->setSelected(true);
}

QString SortedListBox::itemText(int index) const
{
    return item(index)->text();
}

int SortedListBox::selectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void SortedListBox::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    // An empty list with the focus still marks where its first row would be.
    if (count() == 0 && hasFocus()) {
        QPainter painter(viewport());
        drawDottedFocusRect(&painter, QRect(0, 0, viewport()->width(), ItemHeight),
                            palette().color(QPalette::Text));
    }
}

void SortedListBox::mousePressEvent(QMouseEvent *event)
{
    // A press below the last row picks the last row, as the system's list box does, rather than
    // clearing the selection.
    if (event->button() == Qt::LeftButton && count() > 0 && !itemAt(event->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        setCurrentRow(count() - 1);
        return;
    }
    QListWidget::mousePressEvent(event);
}
