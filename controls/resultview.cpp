#include "controls/resultview.h"

#include "controls/xppaint.h"

#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <string_view>

namespace {

// A text document pays for every paragraph it holds, more than linearly: a reply of a million
// lines as a million paragraphs takes seconds. So lines are put into paragraphs of up to this
// many, separated inside a paragraph by line separators (copied out as line feeds like any
// line break).
constexpr int LinesPerParagraph = 64;
constexpr qsizetype LinesPerInsertion = 256 * LinesPerParagraph;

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

constexpr char16_t ControlPictures = 0x2400; // U+2400 is NUL's picture, U+240A LF's, U+240D CR's
constexpr char16_t NewlinePicture = 0x2424;

bool hidesLineBreak(unsigned char c)
{
    return c == '\0' || c == '\n' || c == '\r';
}

// True when every byte is ASCII that shows as itself.
bool plainAscii(std::string_view s)
{
    unsigned char bits = 0;
    bool breaks = false;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        bits |= c;
        breaks |= hidesLineBreak(c);
    }
    return bits < 0x80 && !breaks;
}

void showControlPictures(QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 && hidesLineBreak(static_cast<unsigned char>(c)))
            text[i] = QChar(char16_t(ControlPictures + c));
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            text[i] = QChar(NewlinePicture); // they would break the line as the view's own do
    }
}

} // namespace

ResultView::ResultView(QWidget *parent)
    : QPlainTextEdit(parent), starts_{0, 0},
      cp1251_("windows-1251", QStringConverter::Flag::Stateless)
{
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new GroupedLinesLayout(text));
    setDocument(text);
    // The rings are painted in event() over a two-pixel frame that the scroll area keeps free.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(xp::RingWidth);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    // An undo history of appended replies would only cost time and memory.
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void ResultView::clearLines()
{
    bytes_.clear();
    starts_.assign(1, 0);
    shownLines_ = 0;
    clear();
}

void ResultView::appendLine(std::string_view line)
{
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
        appendDisplayed(shown, lineView(i));
        const bool paragraphFull = (i + 1) % LinesPerParagraph == 0;
        shown.append(paragraphFull ? QChar(u'\n') : QChar(QChar::LineSeparator));
    }
    shown.chop(1);
    end.insertText(shown);
    shownLines_ = last;
}

void ResultView::appendDisplayed(QString &text, std::string_view s)
{
    if (!s.empty() && s.back() == '\r')
        s.remove_suffix(1);
    const auto bytes = QByteArrayView(s.data(), qsizetype(s.size()));
    if (plainAscii(s)) {
        text.append(QLatin1StringView(bytes));
        return;
    }
    const qsizetype from = text.size();
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        text.append(decoded);
    else if (cp1251_.isValid())
        text.append(cp1251_.decode(bytes));
    else // a Qt built without the code page: at least one character a byte
        text.append(QString::fromLatin1(bytes));
    showControlPictures(text, from);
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

bool ResultView::event(QEvent *event)
{
    // The scroll area's own paint event draws only the frame: draw ours instead.
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        xp::drawRings(p, rect(), isEnabled());
        return true;
    }
    return QPlainTextEdit::event(event);
}
