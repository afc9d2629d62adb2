#pragma once

#include "resultview/linestore.h"
#include "resultview/resultcontrol.h"
#include "resultview/shownrows.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QByteArrayView>
#include <QTextLayout>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// The read-only result view in the XP look. It keeps every line's bytes exactly as appended
// (LineStore) and decodes only the lines it draws, as LineDecoder does, each line in the display
// charset it was appended under; there is no text document. One reply line shows as one line,
// wrapped at the width (ShownRows). The lines are selectable by mouse and keys; a copy gives the
// lines as shown, one per line, LF between them. What the user does to the text, the keys and the
// mouse, is the control's (ResultControl); the view scrolls and paints.
// Change it only through clearLines(), appendLine() and appendLineBlock(); it starts with one
// empty line.
class ResultView : public QAbstractScrollArea, private ResultControl::View {
    Q_OBJECT
public:
    explicit ResultView(QWidget *parent = nullptr);
    ~ResultView() override;

    // What the view holds at most, whatever servers send: well under 1 GB of memory when both
    // are reached.
    static constexpr qsizetype DefaultMaxLines = 8 * 1024 * 1024;
    static constexpr qsizetype DefaultMaxBytes = 128 * 1024 * 1024;
    // For tests: a capacity small enough to reach.
    void setCapacity(qsizetype maxLines, qsizetype maxBytes);

    // Afterwards there are no lines and listing() is empty.
    void clearLines();
    // Keeps the line's bytes; it shows at the next showAppended(). An empty line is a line too.
    // Throws std::length_error, keeping what it holds, when the line would take the view past
    // its capacity.
    void appendLine(std::string_view line);
    // Keeps every line of `block`, as appendLine() would one by one: the block is cut at each LF,
    // and text after the last LF is one more line. The view keeps the block itself when it holds
    // no lines and the block fits: a large reply is not copied.
    void appendLineBlock(std::string block);
    // Shows every line appended since the last call, in one step, and scrolls to the end.
    void showAppended();
    // For tests and benchmarks: appendLine() for each, then showAppended().
    void appendLines(const std::vector<std::string> &lines);
    // Lines appended from now on that are not valid UTF-8 show in `charset`, a name
    // QStringDecoder knows.
    void setDisplayCharset(QByteArrayView charset);

    qsizetype lineCount() const { return lines_->count(); }
    // For tests: the bytes of a line as appended.
    QByteArray line(qsizetype i) const;
    // Every line followed by CR LF, the last one too: the bytes of a saved listing.
    QByteArray listing() const;

    // What shows: the lines up to the last showAppended().
    qsizetype shownLineCount() const { return shown_; }
    QString shownLine(qsizetype i) const { return lines_->shown(i); }
    // Changes whenever a shown line may read otherwise than before: a shown line stays as it is
    // until the view is cleared.
    quint64 textGeneration() const { return textGeneration_; }
    QString shownText(TextPosition from, TextPosition to) const;
    QString shownText() const { return shownText({}, endPosition()); }
    TextPosition endPosition() const;

    // The keyboard caret, and the other end of the selection.
    TextPosition cursorPosition() const { return control_.cursor().position; }
    TextPosition anchorPosition() const { return control_.cursor().anchor; }
    // Moves the caret there (the anchor too, unless kept) and scrolls it into sight. Assistive
    // technology is told as QPlainTextEdit::setTextCursor() tells it.
    void setCursorPosition(TextPosition position, bool keepAnchor = false);
    // As setCursorPosition(), the anchor put at `anchor` in the same step.
    void select(TextPosition anchor, TextPosition position);
    bool hasSelection() const { return control_.cursor().hasSelection(); }
    QString selectedText() const;
    void selectAll();
    void copy();
    // As QPlainTextEdit's: the font's point size grows, or shrinks, by `range`.
    void zoomIn(float range = 1);
    void zoomOut(float range = 1) { zoomIn(-range); }
    // For tests: the line that shows at the top, where the viewport's rows begin.
    qsizetype topLine() const { return top_.line; }
    // In viewport coordinates: the caret's rectangle, a character's, and what lies at a point.
    QRect cursorRect() const;
    QRect characterRect(TextPosition position) const;
    TextPosition positionAt(QPoint point) const;

    // The shown lines as one text with LFs between them, by character offsets: for assistive
    // technology.
    qsizetype characterCount() const;
    qsizetype offsetOf(TextPosition position) const;
    TextPosition positionOfOffset(qsizetype offset) const;

    // The caret's rectangle, for the keyboard's context menu and input methods.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    using Row = ShownRows::Row;

    CursorSteps steps() const { return {*lines_, rows_}; }
    QByteArray displayCharset() const { return lines_->charset(); }
    void relayOut();
    void lineCountChanged();
    Row topShowingWhole(Row bottom) const;
    void syncScrollBar();
    qreal topOffset(Row top) const;
    qreal rowsTop() const;
    QPointF rowOrigin(Row row) const;
    void setTop(Row top);
    void scrollTo(Row top);
    int pageRows() const;
    Row pageTop(int direction) const;
    qreal blockHeight(Row block) const;
    void onScrollAction(int action);
    void ensureCursorVisible();
    void scrollByWheel(qreal notches, Qt::KeyboardModifiers modifiers);
    QList<QTextLayout::FormatRange> selectionIn(qsizetype line, qsizetype start,
                                                qsizetype end) const;
    void drawSelectedLineEnd(QPainter &p, const QTextLayout &layout, QPointF origin) const;

    // What the control asks of the view.
    TextPosition textAt(QPoint point) const override { return positionAt(point); }
    int textLeft() const override;
    int rowTop(Row row) const override;
    bool scrollRows(int rows) override;
    bool scrollPage(int direction) override;
    void showCursor() override { ensureCursorVisible(); }
    void selectionChanged() override { viewport()->update(); }
    void zoomBy(float range) override { zoomIn(range); }

    std::shared_ptr<LineStore> lines_;
    qsizetype shown_ = 1; // how many lines show
    quint64 textGeneration_ = 0;
    qsizetype maxLines_ = DefaultMaxLines;
    qsizetype maxBytes_ = DefaultMaxBytes;
    mutable ShownRows rows_;
    Row top_;            // the row at the top of the viewport
    qreal fracture_ = 0; // what scrolling by whole pixels left the rows off their exact place
    Row endTop_;         // and where it is when the last row is at the bottom
    ResultControl control_{this, *this, rows_};
    bool syncingScrollBar_ = false;
    qreal wheelRest_ = 0;    // rows the wheel turned that are not yet scrolled
    QBasicTimer countTimer_; // counts the rows of a large reply once it is painted
};
