/*
 * Paints a combo box's closed field and the rows of its list through one shared routine, so an
 * entry looks alike in both places. The delegate calls that routine for each row with the view's
 * painter, while the closed box calls it from its own paint event and adds the rings and the drop
 * button. A private proxy style changes just the way the list pops up; the choice of entry and the
 * keyboard stay with QComboBox.
 */
#include "widgets/xpcombobox.h"

#include "widgets/xppaint.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>

namespace {

constexpr int ButtonWidth = 17;
constexpr int TextIndent = 2;

// Draws one entry on its row: the host name at the row's top, 2 px in from the left.
void paintEntry(QPainter &p, const QRect &row, const QString &text, const QWidget &box,
                bool highlighted, bool focused)
{
    const QPalette &pal = box.palette();
    const QColor back =
        pal.color(QPalette::Active, highlighted ? QPalette::Highlight : QPalette::Base);
    const QColor fore =
        pal.color(QPalette::Active, highlighted ? QPalette::HighlightedText : QPalette::Text);
    // In the list this painter is the view's own and goes on to the next row, so the font and pen
    // set here must not stay behind.
    p.save();
    p.fillRect(row, back);
    p.setFont(box.font());
    p.setPen(fore);
    p.drawText(row.adjusted(TextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               text);
    if (focused) {
        p.setPen(QPen(fore, 1, Qt::DotLine));
        p.drawRect(row.adjusted(0, 0, -1, -1));
    }
    p.restore();
}

void paintDropButton(QPainter &p, const QRect &r)
{
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, QColor(222, 232, 254));
    face.setColorAt(1, QColor(180, 200, 246));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(185, 205, 248));
    p.setBrush(face);
    // The half-pixel inset puts the 1 px outline on pixel centres: a button covering columns 81 to
    // 97 gets its sides at 81.5 and 97.5, sharp and not cut off.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    const QPointF c = QRectF(r).center();
    const QPointF chevron[] = {c + QPointF(-3.5, -1.5), c + QPointF(0, 2), c + QPointF(3.5, -1.5)};
    p.setPen(QPen(xp::ChevronBlue, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(chevron, 3);
    p.restore();
}

class EntryDelegate : public QAbstractItemDelegate {
public:
    explicit EntryDelegate(XpComboBox *box) : QAbstractItemDelegate(box), box_(box) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        paintEntry(*p, option.rect, index.data(Qt::DisplayRole).toString(), *box_,
                   option.state & QStyle::State_Selected, option.state & QStyle::State_HasFocus);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), XpComboBox::RowHeight};
    }

private:
    // The box is also the delegate's parent, so the delegate does not outlive it. Font and palette
    // are read from it at each paint, so later changes to them need no update here.
    XpComboBox *box_;
};

// Styles such as Fusion show a non-editable box's list as a menu over the box, as wide as its
// longest entry and ignoring maxVisibleItems; this asks for the plain list below the box.
class ListBelowStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        // Zero asks for the plain list; the other hints go on to the base style.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

XpComboBox::XpComboBox(QWidget *parent) : QComboBox(parent)
{
    // Built from the style's name, the proxy gets a base instance of its own; given the
    // application's style object, it would take ownership of it. setStyle() takes no ownership,
    // hence the parent set next.
    auto *style = new ListBelowStyle(QApplication::style()->name());
    style->setParent(this);
    setStyle(style);
    setEditable(false);
    setItemDelegate(new EntryDelegate(this));
    setMaxVisibleItems(12);
}

void XpComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    xp::drawRings(p, rect(), isEnabled());
    const QRect inner =
        rect().adjusted(xp::RingWidth, xp::RingWidth, -xp::RingWidth, -xp::RingWidth);
    // In a box 100 px wide the rings leave columns 2 to 97: the field gets 2 to 80 and the button
    // the last 17, 81 to 97.
    const QRect field = inner.adjusted(0, 0, -ButtonWidth, 0);
    p.fillRect(field, palette().color(QPalette::Active, QPalette::Base));
    // The focus both highlights the entry and dots its edge; the 1 px inset leaves a Base-coloured
    // margin around the highlight.
    paintEntry(p, field.adjusted(1, 1, -1, -1), currentText(), *this, hasFocus(), hasFocus());
    paintDropButton(p, inner.adjusted(inner.width() - ButtonWidth, 0, 0, 0));
}
