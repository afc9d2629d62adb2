#include "controls/resultview.h"

#include "controls/copiedtext.h"
#include "controls/xppaint.h"

#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <stdexcept>
#include <string_view>

namespace {

// A text document pays for every paragraph it holds, more than linearly: a reply of a million
// lines as a million paragraphs takes seconds. So lines are put into paragraphs of up to this
// many, separated inside a paragraph by line separators (copied out as line feeds like any
// line break): few enough paragraphs that their bookkeeping costs little memory, few enough
// lines in each that one is laid out in a few milliseconds when scrolled into view.
constexpr int LinesPerParagraph = 128;
constexpr qsizetype LinesPerInsertion = 128 * LinesPerParagraph;
// The view shows its end after every insertion, laying out the last paragraph whole: the last
// lines inserted make a paragraph of their own, short, but still more than the view's height.
constexpr qsizetype LinesInLastParagraph = 32;

// A cleared view that held this many bytes gives the freed memory back to the system.
constexpr std::size_t LargeContent = 1024 * 1024;

// The layout wraps a line that offers no break in time that grows with the square of its length
// (a 1 MiB line took 84 s), and lays out a whole paragraph once any of it is in sight. So a longer
// line shows as paragraphs of this many characters, of which only those in sight are laid out.
constexpr qsizetype LongestShownPiece = 4096;

// Shaping a paragraph's text is most of what drawing it or moving the cursor through it costs, and
// a text layout throws its shapes away each time unless told to keep them. The view keeps them for
// the last few paragraphs it has shown, some hundred kilobytes each.
constexpr std::size_t ShapedParagraphs = 8;

// Cuts the shown line that `text` holds from `from` on into paragraphs of LongestShownPiece
// characters, never between the two halves of a surrogate pair. Returns how many paragraphs it
// began.
qsizetype cutIntoPieces(QString &text, qsizetype from)
{
    if (text.size() - from <= LongestShownPiece)
        return 0;
    const QString line = text.sliced(from);
    text.truncate(from);
    QStringView rest(line);
    qsizetype begun = 0;
    for (; rest.size() > LongestShownPiece; ++begun) {
        const qsizetype piece =
            LongestShownPiece - (rest.at(LongestShownPiece - 1).isHighSurrogate() ? 1 : 0);
        text.append(rest.first(piece)).append(QChar(u'\n'));
        rest = rest.sliced(piece);
    }
    text.append(rest);
    return begun;
}

// Counts in runs of up to 255 bytes, into a byte-sized count the compiler can keep in vector
// registers: a reply of a million lines is counted in a few milliseconds.
std::size_t countLineFeeds(std::string_view s)
{
    std::size_t count = 0;
    while (!s.empty()) {
        const std::size_t run = std::min<std::size_t>(s.size(), 255);
        unsigned char found = 0;
        for (std::size_t i = 0; i < run; ++i)
            found += static_cast<unsigned char>(s[i] == '\n');
        count += found;
        s.remove_prefix(run);
    }
    return count;
}

} // namespace

ResultView::ResultView(QWidget *parent) : QPlainTextEdit(parent), bytes_("\n")
{
    // A document of its own: in the one QPlainTextEdit makes, laying out resolves the font of each
    // piece of text for the widget anew, a few per cent of showing a small reply.
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new QPlainTextDocumentLayout(text));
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
    const bool large = bytes_.size() >= LargeContent;
    // Swapped with empty ones rather than cleared, so that their memory goes too.
    std::string().swap(bytes_);
    std::vector<std::size_t>().swap(innerLineFeeds_);
    lineCount_ = shownLines_ = 0;
    shownBytes_ = 0;
    decoder_.restart();
    keepCopiedTexts();
    shapedParagraphs_.clear();
    clear();
    // The allocator would keep the freed memory of a large reply's many small pieces for later:
    // megabytes the program may not need again.
    if (large)
        malloc_trim(0);
}

void ResultView::setDisplayCharset(QByteArrayView charset)
{
    decoder_.setCharset(lineCount(), charset);
}

void ResultView::appendLine(std::string_view line)
{
    if (lineCount_ >= maxLines_ || qsizetype(line.size()) > maxBytes_ - lineBytes())
        throw std::length_error("the result view is full");
    for (std::size_t lf = line.find('\n'); lf != std::string_view::npos;
         lf = line.find('\n', lf + 1))
        innerLineFeeds_.push_back(bytes_.size() + lf);
    bytes_.append(line);
    bytes_.push_back('\n');
    ++lineCount_;
}

void ResultView::appendLineBlock(std::string block)
{
    if (!block.empty() && block.back() != '\n')
        block.push_back('\n');
    const auto lines = qsizetype(countLineFeeds(block));
    if (lineCount_ + lines > maxLines_ ||
        qsizetype(block.size()) - lines > maxBytes_ - lineBytes()) {
        // Line by line, so that what fits is kept and the first line that does not throws.
        for (std::string_view rest = block; !rest.empty(); rest.remove_prefix(rest.find('\n') + 1))
            appendLine(rest.substr(0, rest.find('\n')));
        return;
    }
    lineCount_ += lines;
    if (bytes_.empty())
        bytes_ = std::move(block);
    else
        bytes_.append(block);
}

// The LF that ends the line starting at `start`.
std::size_t ResultView::lineEnd(std::size_t start) const
{
    const char *const begin = bytes_.data();
    const char *lf =
        static_cast<const char *>(std::memchr(begin + start, '\n', bytes_.size() - start));
    while (!innerLineFeeds_.empty() &&
           std::binary_search(innerLineFeeds_.begin(), innerLineFeeds_.end(), lf - begin))
        lf = static_cast<const char *>(std::memchr(lf + 1, '\n', bytes_.size() - (lf + 1 - begin)));
    return std::size_t(lf - begin);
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
    QString shown;
    const qsizetype lastParagraph = std::max(shownLines_, lineCount_ - LinesInLastParagraph);
    while (shownLines_ < lineCount_)
        insertParagraphs(end, shown, std::min(lineCount_, shownLines_ + LinesPerInsertion),
                         lastParagraph);
    end.endEditBlock();
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Inserts the lines up to `last` as paragraphs of LinesPerParagraph lines, and one that starts at
// line `lastParagraph`, in one piece of text: large enough that the document's per-insertion cost
// does not count, small enough to stay in the processor's cache. Each new paragraph is told how
// many lines it holds before the edit block ends: until it is laid out, the plain text layout
// would count it as one, and the scroll bar would be far too short.
void ResultView::insertParagraphs(QTextCursor &end, QString &shown, qsizetype last,
                                  qsizetype lastParagraph)
{
    shown.resize(0);
    if (shownLines_ > 0) // after the lines the view holds, a new paragraph first
        shown.append(QChar(u'\n'));
    std::vector<int> paragraphLines{0};
    std::size_t start = shownBytes_;
    for (qsizetype i = shownLines_; i < last; ++i) {
        const std::size_t lf = lineEnd(start);
        const qsizetype lineStart = shown.size();
        decoder_.appendShown(shown, i, std::string_view(bytes_).substr(start, lf - start));
        ++paragraphLines.back();
        // A long line's pieces count as a line each.
        paragraphLines.insert(paragraphLines.end(), cutIntoPieces(shown, lineStart), 1);
        const bool paragraphEnds = (i + 1) % LinesPerParagraph == 0 || i + 1 == lastParagraph;
        shown.append(paragraphEnds ? QChar(u'\n') : QChar(QChar::LineSeparator));
        if (paragraphEnds && i + 1 < last)
            paragraphLines.push_back(0);
        start = lf + 1;
    }
    shown.chop(1);
    end.insertText(shown);
    QTextBlock paragraph = end.block();
    for (auto lines = paragraphLines.rbegin(); lines != paragraphLines.rend(); ++lines) {
        paragraph.setLineCount(*lines);
        paragraph = paragraph.previous();
    }
    shownLines_ = last;
    shownBytes_ = start;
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

QByteArray ResultView::line(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < lineCount_);
    std::size_t start = 0;
    for (qsizetype skipped = 0; skipped < i; ++skipped)
        start = lineEnd(start) + 1;
    return QByteArray(bytes_.data() + start, qsizetype(lineEnd(start) - start));
}

QByteArray ResultView::listing() const
{
    QByteArray out;
    out.reserve(qsizetype(bytes_.size()) + lineCount_);
    for (std::size_t start = 0; start < bytes_.size();) {
        const std::size_t lf = lineEnd(start);
        out.append(bytes_.data() + start, qsizetype(lf - start));
        out.append("\r\n", 2);
        start = lf + 1;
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
