#include "controls/resultview.h"

#include "controls/copiedtext.h"
#include "controls/xppaint.h"

#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace {

// A text document pays for every paragraph it holds, more than linearly: a reply of a million
// lines as a million paragraphs takes seconds. So lines are put into paragraphs of up to this
// many, separated inside a paragraph by line separators (copied out as line feeds like any
// line break).
constexpr int LinesPerParagraph = 64;
constexpr qsizetype LinesPerInsertion = 256 * LinesPerParagraph;

// The layout wraps a line that offers no break in time that grows with the square of its length
// (a 1 MiB line took 84 s), and lays out a whole paragraph once any of it is in sight. So a longer
// line shows as paragraphs of this many characters, of which only those in sight are laid out.
constexpr qsizetype LongestShownPiece = 4096;

// Shaping a paragraph's text is most of what drawing it or moving the cursor through it costs, and
// a text layout throws its shapes away each time unless told to keep them. The view keeps them for
// the last few paragraphs it has shown, some hundred kilobytes each.
constexpr std::size_t ShapedParagraphs = 8;

// Until a paragraph is laid out, the plain text layout counts it as one line, which would make the
// scroll bar far too short for grouped lines. This layout counts its lines instead.
class GroupedLinesLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        const int end = from + charsAdded;
        for (QTextBlock block = document()->findBlock(from);
             block.isValid() && block.position() <= end; block = block.next()) {
            if (block.layout()->lineCount() == 0)
                block.setLineCount(int(block.text().count(QChar::LineSeparator)) + 1);
        }
        emit documentSizeChanged(documentSize());
    }
};

// Cuts the shown line that `text` holds from `from` on into paragraphs of LongestShownPiece
// characters, never between the two halves of a surrogate pair.
void cutIntoPieces(QString &text, qsizetype from)
{
    if (text.size() - from <= LongestShownPiece)
        return;
    const QString line = text.sliced(from);
    text.truncate(from);
    QStringView rest(line);
    while (rest.size() > LongestShownPiece) {
        const qsizetype piece =
            LongestShownPiece - (rest.at(LongestShownPiece - 1).isHighSurrogate() ? 1 : 0);
        text.append(rest.first(piece)).append(QChar(u'\n'));
        rest = rest.sliced(piece);
    }
    text.append(rest);
}

} // namespace

ResultView::ResultView(QWidget *parent) : QPlainTextEdit(parent), starts_{0, 0}
{
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new GroupedLinesLayout(text));
    setDocument(text);
    // The rings are painted in event() over a two-pixel frame that the scroll area keeps free.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(xp::RingWidth);
    setReadOnly(true); // selectable by mouse and keys, see event()
    setTabChangesFocus(true);
    // An undo history of appended replies would only cost time and memory.
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void ResultView::setCapacity(qsizetype maxLines, qsizetype maxBytes)
{
    maxLines_ = maxLines;
    maxBytes_ = maxBytes;
}

void ResultView::clearLines()
{
    bytes_.clear();
    starts_.assign(1, 0);
    shownLines_ = 0;
    decoder_.restart();
    keepCopiedTexts();
    shapedParagraphs_.clear();
    clear();
}

void ResultView::setDisplayCharset(QByteArrayView charset)
{
    decoder_.setCharset(lineCount(), charset);
}

void ResultView::appendLine(std::string_view line)
{
    if (lineCount() >= maxLines_ || qsizetype(line.size()) > maxBytes_ - bytes_.size())
        throw std::length_error("the result view is full");
    bytes_.append(line.data(), qsizetype(line.size()));
    starts_.push_back(bytes_.size());
}

void ResultView::appendLines(const std::vector<std::string> &lines)
{
    for (const std::string &l : lines)
        appendLine(l);
    showAppended();
}

void ResultView::showAppended()
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    while (shownLines_ < lineCount())
        insertParagraphs(end, std::min(lineCount(), shownLines_ + LinesPerInsertion));
    end.endEditBlock();
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Inserts the lines up to `last` as paragraphs of LinesPerParagraph lines, in one piece of text:
// large enough that the document's per-insertion cost does not count, small enough to stay in
// the processor's cache.
void ResultView::insertParagraphs(QTextCursor &end, qsizetype last)
{
    QString shown;
    shown.reserve(starts_[size_t(last)] - starts_[size_t(shownLines_)] + last - shownLines_ + 1);
    if (shownLines_ > 0) // after the lines the view holds, a new paragraph first
        shown.append(QChar(u'\n'));
    for (qsizetype i = shownLines_; i < last; ++i) {
        const qsizetype lineStart = shown.size();
        decoder_.appendShown(shown, i, lineView(i));
        cutIntoPieces(shown, lineStart);
        const bool paragraphFull = (i + 1) % LinesPerParagraph == 0;
        shown.append(paragraphFull ? QChar(u'\n') : QChar(QChar::LineSeparator));
    }
    shown.chop(1);
    end.insertText(shown);
    shownLines_ = last;
}

void ResultView::keepShownParagraphsShaped()
{
    const int bottom = viewport()->height();
    for (QTextBlock block = firstVisibleBlock();
         block.isValid() && blockBoundingGeometry(block).translated(contentOffset()).top() < bottom;
         block = block.next()) {
        std::erase(shapedParagraphs_, block.blockNumber());
        shapedParagraphs_.push_back(block.blockNumber()); // the most recently shown last
        block.layout()->setCacheEnabled(true);
    }
    // Not while painting: letting shapes go lays the paragraph out anew.
    if (shapedParagraphs_.size() > ShapedParagraphs)
        QTimer::singleShot(0, this, &ResultView::forgetOldShapes);
}

void ResultView::forgetOldShapes()
{
    while (shapedParagraphs_.size() > ShapedParagraphs) {
        forgetShapes(document()->findBlockByNumber(shapedParagraphs_.front()));
        shapedParagraphs_.erase(shapedParagraphs_.begin());
    }
}

void ResultView::forgetShapes(const QTextBlock &paragraph)
{
    if (!paragraph.isValid())
        return;
    paragraph.layout()->setCacheEnabled(false);
    // Laid out anew, the paragraph lets its shapes go.
    document()->markContentsDirty(paragraph.position(), paragraph.length());
}

std::string_view ResultView::lineView(qsizetype i) const
{
    const qsizetype start = starts_.at(size_t(i));
    return {bytes_.constData() + start, size_t(starts_.at(size_t(i) + 1) - start)};
}

QByteArray ResultView::line(qsizetype i) const
{
    const std::string_view l = lineView(i);
    return QByteArray(l.data(), qsizetype(l.size()));
}

QByteArray ResultView::listing() const
{
    QByteArray out;
    out.reserve(bytes_.size() + 2 * lineCount());
    for (size_t i = 0; i + 1 < starts_.size(); ++i) {
        out.append(bytes_.constData() + starts_[i], starts_[i + 1] - starts_[i]);
        out.append("\r\n", 2);
    }
    return out;
}

ResultView::~ResultView()
{
    keepCopiedTexts();
}

// Plain text only, and made when it is pasted: the default makes a rich-text copy of the selected
// part of the document at once.
QMimeData *ResultView::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto *copy = new CopiedText(document(), selection.selectionStart(), selection.selectionEnd());
    std::erase_if(copies_, [](const QPointer<CopiedText> &c) { return c.isNull(); });
    copies_.emplace_back(copy);
    return copy;
}

void ResultView::keepCopiedTexts()
{
    for (const QPointer<CopiedText> &copy : copies_) {
        if (copy)
            copy->keep();
    }
    copies_.clear();
}

void ResultView::paintEvent(QPaintEvent *event)
{
    keepShownParagraphsShaped();
    QPlainTextEdit::paintEvent(event);
}

bool ResultView::event(QEvent *event)
{
    // Read-only takes keyboard selection away, and the form sets it once more: give it back, so
    // the keys move through the view as in any text view.
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly())
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The scroll area's own paint event draws only the frame: draw ours instead.
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        xp::drawRings(p, rect(), isEnabled());
        return true;
    }
    return QPlainTextEdit::event(event);
}
