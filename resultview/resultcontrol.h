#pragma once

#include "resultview/accessibletextevents.h"
#include "resultview/textcursor.h"

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CopiedText;
class LineStore;
class QAbstractScrollArea;
class QKeyEvent;
class QMouseEvent;
class ShownRows;

// What the user does to the result view's text, as QWidgetTextControl does it for Qt's text views:
// the caret and the selection (TextCursor), the keys that move them, the clicks, double and triple
// clicks and their drags, the scrolling while a drag is past an edge, the clipboard and the X11
// selection, dragging the selection out, and what assistive technology is told of it all
// (AccessibleTextEvents). The view hands its key and mouse events here; it scrolls and paints.
class ResultControl : public QObject {
public:
    // What the control asks of the view it works in.
    class View {
    public:
        // What lies at a point of the viewport.
        virtual TextPosition textAt(QPoint point) const = 0;
        // Where a row's text starts in the viewport.
        virtual int textLeft() const = 0;
        // How far down the viewport a row shows, as QPlainTextEdit places its rows, whose page
        // steps keep the caret there.
        virtual int rowTop(ShownRows::Row row) const = 0;
        // By rows, or by a page down (`direction` > 0) or up as QPlainTextEdit's page keys scroll;
        // false when the view is at that end already.
        virtual bool scrollRows(int rows) = 0;
        virtual bool scrollPage(int direction) = 0;
        // Scrolls the caret into sight.
        virtual void showCursor() = 0;
        // Repaints the selection and the caret.
        virtual void selectionChanged() = 0;
        virtual void zoomBy(float range) = 0;

    protected:
        ~View() = default;
    };

    // Works in `widget`, which is `view`, over its rows.
    ResultControl(QAbstractScrollArea *widget, View &view, ShownRows &rows);
    ~ResultControl() override;

    // The caret at the start of `lines` and no gesture going on; copies made so far keep their
    // text.
    void reset(std::shared_ptr<const LineStore> lines);
    const TextCursor &cursor() const { return cursor_; }
    using Change = AccessibleTextEvents::Change;
    // Moves the caret there (the anchor too, unless kept), without scrolling; assistive
    // technology told as the change says.
    void placeCursor(TextPosition position, bool keepAnchor = false, Change change = Change::Moved);
    // The anchor at the first, the caret at the second.
    void select(std::pair<TextPosition, TextPosition> range, Change change = Change::Moved);
    void selectAll();
    void copy();
    // Tells assistive technology of what changed: after reset(), that `cleared` went.
    void tellAssistiveTechnology(const LineStore *cleared = nullptr, Change change = Change::Moved);

    void keyPressEvent(QKeyEvent *event);
    void mousePressEvent(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event);
    void mouseReleaseEvent(QMouseEvent *event);
    void mouseDoubleClickEvent(QMouseEvent *event);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    CursorSteps steps() const { return {*lines_, rows_}; }
    void setCursorPosition(TextPosition position, bool keepAnchor);
    void selectionChanged(Change change);

    bool moveByKey(QKeyEvent *event);
    qreal goalX() const;
    void moveCursorByRow(int direction, bool keepAnchor);
    void moveCursorByPage(int direction, bool keepAnchor);
    bool scrollByKey(QKeyEvent *event);

    bool inSelection(QPoint point) const;
    bool extending() const;
    void extendSelection(QPoint point);
    void keepSelected(std::pair<TextPosition, TextPosition> range);
    void extendByWords(TextPosition position, qreal x);
    void extendByLines(TextPosition position);
    void dragTo(QPoint point);
    void scrollWhileDragging();
    void startDrag();

    CopiedText *copiedSelection();
    void offerSelection();
    void keepCopiedTexts();

    QAbstractScrollArea *widget_;
    View &view_;
    ShownRows &rows_;
    std::shared_ptr<const LineStore> lines_;
    TextCursor cursor_;
    // How far down the viewport the caret showed before the first of the page steps since it
    // last moved otherwise (Ctrl+A aside, as in QPlainTextEdit).
    std::optional<int> pageStepY_;
    AccessibleTextEvents screenReaders_;
    // Whether the key being handled is a page key, whose move Qt's text views tell of as of a
    // cursor placed.
    bool pageKey_ = false;

    bool dragging_ = false;
    bool mightStartDrag_ = false; // pressed in the selection: a move may drag it out
    // What a double and a triple click selected, none when empty: a drag or a Shift+click extends
    // by lines, else by words, as Qt's views keep both until a press outside the selection.
    using Range = std::pair<TextPosition, TextPosition>;
    Range wordSelected_;
    Range lineSelected_;
    QPoint pressedAt_;
    QPoint doubleClickedAt_;
    QPoint dragAt_;
    QBasicTimer dragScrollTimer_;
    QBasicTimer tripleClickTimer_;
    std::vector<QPointer<CopiedText>> copies_; // that still read from the lines
};
