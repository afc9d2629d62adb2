#include "widgets/xplineedit.h"

#include "widgets/xppaint.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QValidator>
#include <algorithm>
#include <limits>

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Each line break (CR, LF or CR LF) becomes a space and every other C0 control goes; `cursor`
// keeps its place in the text.
void removeControls(QString &text, int &cursor)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; }))
        return;
    QString kept;
    kept.reserve(text.size());
    qsizetype keptCursor = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == cursor)
            keptCursor = kept.size();
        const QChar c = text.at(i);
        if (c.unicode() >= 0x20) {
            kept.append(c);
        } else if (isLineBreak(c)) {
            kept.append(QChar(u' '));
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i; // the LF of CR LF; a cursor between the two goes after the space
                if (i == cursor)
                    keptCursor = kept.size();
            }
        }
    }
    text = kept;
    cursor = int(keptCursor < 0 ? kept.size() : keptCursor);
}

// Every way text enters the field ends in validate(), which may change it: the safety net below
// the paste paths, for input methods, assistive tools and text set from code.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &cursor) const override
    {
        removeControls(input, cursor);
        return Acceptable;
    }
};

} // namespace

XpLineEdit::XpLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // Without the style's frame the style paints no background either: fill it from Base.
    setFrame(false);
    setAutoFillBackground(true);
    const int margin = xp::RingWidth + 1;
    setTextMargins(margin, 0, margin, 0);
    setValidator(new OneLineValidator(this));
    // An edit of the pack takes text of any length, not Qt's default of 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
}

QString XpLineEdit::pastedLine(const QString &pasted)
{
    qsizetype first = 0;
    qsizetype end = pasted.size();
    while (first < end && isLineBreak(pasted.at(first)))
        ++first;
    while (end > first && isLineBreak(pasted.at(end - 1)))
        --end;
    QString line = pasted.sliced(first, end - first);
    int cursor = 0;
    removeControls(line, cursor);
    return line;
}

void XpLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    xp::drawRings(p, rect(), isEnabled());
}

void XpLineEdit::pasteFrom(QClipboard::Mode mode)
{
    insert(pastedLine(QGuiApplication::clipboard()->text(mode)));
}

void XpLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void XpLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The X11 selection, pasted with the middle button as QLineEdit does.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void XpLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // The menu's Paste is the action wired to QLineEdit::paste(), by name in Qt 6.4 and by
    // member pointer later: it is wired to ours instead.
    for (QAction *action : menu->actions()) {
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) ||
            disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
            connect(action, &QAction::triggered, this,
                    [this] { pasteFrom(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
