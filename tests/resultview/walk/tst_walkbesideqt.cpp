// A random walk of gestures given through the X server to the result view and to a read-only
// QPlainTextEdit side by side, with the same text, font and size: after every step both must
// have the same caret, anchor, selected text, top row, X11 selection, copy and zoom, but for the
// differences listed in differences.h. A difference not listed fails the test with the seed and
// the shortest sequence of steps found to show it.
// VELM_WALK_STEPS (steps for each text) and VELM_WALK_SEED (the first seed) make a longer walk.

#include "differences.h"
#include "xinput.h"

#include "resultview/resultview.h"
#include "resultview/shownrows.h"
#include "tests/resultview/likeview.h"
#include "tests/resultview/samplereply.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <X11/keysym.h>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {

// What a gesture aims at: a character (a quarter into it, found in QPlainTextEdit, the same pixel
// given to both), a pixel of the viewport, the empty space under the text, a margin, or any point
// outside the view.
enum class Where { Character, Pixel, BelowText, TopMargin, LeftMargin, RightMargin, Outside };

struct Target {
    Where where = Where::Pixel;
    int line = 0;
    int column = 0;
    int x = 0;
    int y = 0;
};

enum class Kind {
    Click,
    ShiftClick,
    DoubleClick,
    TripleClick,
    Drag,
    DoubleClickDrag,
    TripleClickDrag,
    Hold,
    Key,
    Wheel,
    FractionalWheel,
    Pause
};

struct Step {
    Kind kind = Kind::Pause;
    Target at;
    Target to;
    unsigned long keysym = 0;
    Qt::KeyboardModifiers modifiers;
    int amount = 0;      // wheel notches, or eighths of a degree for a fractional turn
    QString description; // the class of the step and its details
    QString stepClass;
};

// The double-click interval, and a wait longer than it: a Pause step, and a press held.
constexpr int Interval = 400;
constexpr int PauseLength = Interval + 150;
// The most a point lies outside the view: both views can reach it on the screen.
constexpr int FarOut = 130;

QFont sharedFont()
{
    return QFont(QStringLiteral("DejaVu Sans"), 9);
}

QString modifierNames(Qt::KeyboardModifiers modifiers)
{
    QString names;
    if (modifiers & Qt::ShiftModifier)
        names += QStringLiteral("Shift+");
    if (modifiers & Qt::ControlModifier)
        names += QStringLiteral("Ctrl+");
    return names;
}

// QPlainTextEdit, read-only, with a keyboard caret as the result view has.
class Edit : public QPlainTextEdit {
public:
    explicit Edit(const ResultView &like) { setUpLike(*this, like); }
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;

    QTextCursor at(int line, int column) const
    {
        QTextCursor cursor(document()->findBlockByNumber(line));
        cursor.setPosition(cursor.block().position() + column);
        return cursor;
    }
    // The line and column of a document position.
    QString place(int position) const
    {
        const QTextBlock block = document()->findBlock(position);
        return QStringLiteral("%1:%2").arg(block.blockNumber()).arg(position - block.position());
    }
    // Where the row at the top starts: as the result view finds what lies at its top left.
    QString top() const
    {
        const QTextBlock block = firstVisibleBlock();
        const int row = verticalScrollBar()->value() - block.firstLineNumber();
        const QTextLine line = block.layout()->lineAt(std::max(0, row));
        if (!line.isValid())
            return QStringLiteral("%1:0").arg(block.blockNumber());
        int column = line.xToCursor(0);
        const int rowEnds = line.textStart() + line.textLength();
        if (column >= rowEnds && line.textLength() > 0 && row + 1 < block.layout()->lineCount())
            column = rowEnds - 1;
        return QStringLiteral("%1:%2").arg(block.blockNumber()).arg(column);
    }
};

QString place(TextPosition p)
{
    return QStringLiteral("%1:%2").arg(p.line).arg(p.column);
}

// What a step left in one view.
struct State {
    QString caret;
    QString anchor;
    QString selected;
    QString top;
    QString primary;
    QString copied;
    QString dragged;
    qreal zoom = 0;
};

QStringList differing(const State &ours, const State &qts)
{
    QStringList aspects;
    const auto check = [&aspects](const char *name, const auto &a, const auto &b) {
        if (a != b)
            aspects << QLatin1String(name);
    };
    check("caret", ours.caret, qts.caret);
    check("anchor", ours.anchor, qts.anchor);
    check("selected", ours.selected, qts.selected);
    check("top row", ours.top, qts.top);
    check("primary", ours.primary, qts.primary);
    check("copied", ours.copied, qts.copied);
    check("dragged", ours.dragged, qts.dragged);
    check("zoom", ours.zoom, qts.zoom);
    return aspects;
}

QString shortened(const QString &text)
{
    QString s = text.size() > 60
                    ? text.left(28) + QStringLiteral("…(%1)…").arg(text.size()) + text.right(28)
                    : text;
    return u'"' + s.replace(u'\n', QStringLiteral("\\n")) + u'"';
}

QString describedState(const State &s)
{
    return QStringLiteral("caret %1, anchor %2, top %3, selected %4, primary %5, copied %6, "
                          "dragged %7, zoom %8")
        .arg(s.caret, s.anchor, s.top, shortened(s.selected), shortened(s.primary),
             shortened(s.copied), shortened(s.dragged))
        .arg(s.zoom);
}

// While one view is played, a drag out of it may pass over the other, and QPlainTextEdit takes
// part in a drag over it even when read-only (it scrolls for it): the other view sees none of it.
class DragBlind : public QObject {
public:
    explicit DragBlind(QWidget *viewport) : viewport_(viewport)
    {
        viewport->installEventFilter(this);
    }
    ~DragBlind() override { viewport_->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
               type == QEvent::Drop;
    }

private:
    QWidget *viewport_;
};

// Whether QPlainTextEdit began a drag of its own: with no button held, or while the other view
// was played. A drag of its selection that begins with the pointer already out of the viewport
// leaves its scrolling timer on, and the drag armed, when it is dropped outside: each tick of the
// timer then drags the selection anew, until a release reaches it. Neither view is a reference
// for the other after that.
class StrayDrag : public QObject {
public:
    explicit StrayDrag(QWidget *viewport) { viewport->installEventFilter(this); }
    bool seen() const { return seen_; }
    void setPlayed(bool played) { played_ = played; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // What QPlainTextEdit makes a child of its viewport while it runs is its drag.
        if (event->type() == QEvent::ChildAdded &&
            !static_cast<QChildEvent *>(event)->child()->isWidgetType() &&
            (!played_ || !(QGuiApplication::mouseButtons() & Qt::LeftButton)))
            seen_ = true;
        return false;
    }

private:
    bool played_ = false;
    bool seen_ = false;
};

// A drag that no gesture ends: QPlainTextEdit's own timer may start one once the button is up
// (see StrayDrag), also while the other view is played or between steps, and while it runs no
// X event arrives where it was meant to. After a second it is cancelled, and leaves the views as
// a drag that left them: QPlainTextEdit's scrolling for it stops.
class DragCanceller : public QObject {
public:
    explicit DragCanceller(QWidget *window) : window_(window)
    {
        connect(&timer_, &QTimer::timeout, this, &DragCanceller::look);
        timer_.start(200);
    }

private:
    void look()
    {
        QDrag *drag = window_->findChild<QDrag *>();
        if (drag != drag_) {
            drag_ = drag;
            since_.start();
        }
        if (!drag || since_.elapsed() < 1000)
            return;
        QDrag::cancel();
        for (QAbstractScrollArea *view : window_->findChildren<QAbstractScrollArea *>()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view->viewport(), &leave);
        }
    }

    QWidget *window_;
    QTimer timer_;
    QPointer<QDrag> drag_;
    QElapsedTimer since_;
};

// Both views in one window, one above the other, placed so that either reaches as far out of
// itself on the screen.
class Sides {
public:
    QWidget window;
    ResultView *view;
    Edit *edit;
    std::unique_ptr<StrayDrag> qtsStrayDrag;
    DragCanceller strayDrags{&window};

    explicit Sides(const QStringList &lines)
    {
        view = new ResultView(&window);
        view->clearLines();
        edit = new Edit(*view);
        edit->setParent(&window);
        const QSize size(433, 209);
        for (QAbstractScrollArea *side :
             {static_cast<QAbstractScrollArea *>(view), static_cast<QAbstractScrollArea *>(edit)}) {
            side->setFont(sharedFont());
            side->resize(size);
        }
        view->move(0, 0);
        edit->move(0, size.height() + 12);
        window.setFixedSize(size.width(), 2 * size.height() + 12);
        window.move(295, FarOut + 10);
        for (const QString &line : lines)
            view->appendLine(line.toStdString());
        view->showAppended();
        view->setCursorPosition({});
        edit->setPlainText(lines.join(u'\n'));
        qtsStrayDrag = std::make_unique<StrayDrag>(edit->viewport());
        window.show();
        window.activateWindow();
    }
    bool ready()
    {
        return QTest::qWaitForWindowActive(&window) &&
               view->viewport()->size() == edit->viewport()->size();
    }
    QAbstractScrollArea *side(int i)
    {
        return i == 0 ? static_cast<QAbstractScrollArea *>(view)
                      : static_cast<QAbstractScrollArea *>(edit);
    }

    State stateOfView() const
    {
        State s;
        s.caret = place(view->cursorPosition());
        s.anchor = place(view->anchorPosition());
        s.selected = view->selectedText();
        s.top = place(view->positionAt(QPoint(4, 4)));
        s.zoom = view->font().pointSizeF();
        return s;
    }
    State stateOfEdit() const
    {
        State s;
        const QTextCursor c = edit->textCursor();
        s.caret = edit->place(c.position());
        s.anchor = edit->place(c.anchor());
        s.selected = c.selectedText().replace(QChar::ParagraphSeparator, u'\n');
        s.top = edit->top();
        s.zoom = edit->font().pointSizeF();
        return s;
    }

    // The point of the viewport a target is, found in QPlainTextEdit.
    QPoint resolve(const Target &t) const
    {
        const QSize size = edit->viewport()->size();
        switch (t.where) {
        case Where::Character: {
            const QTextCursor cursor = edit->at(t.line, t.column);
            const QRect r = edit->cursorRect(cursor);
            int x = r.left() + 1;
            if (!cursor.atBlockEnd()) {
                const QRect next = edit->cursorRect(edit->at(t.line, t.column + 1));
                if (next.top() == r.top() && next.left() > r.left())
                    x = r.left() + std::max(1, (next.left() - r.left()) / 4);
            }
            return QPoint(x, r.center().y());
        }
        case Where::BelowText: {
            // Under the end of a long text, as far out as the screen lets both views reach.
            QTextCursor end(edit->document());
            end.movePosition(QTextCursor::End);
            return QPoint(t.x,
                          std::min(edit->cursorRect(end).bottom() + t.y, size.height() + FarOut));
        }
        case Where::TopMargin:
            return QPoint(t.x, t.y % 4);
        case Where::LeftMargin:
            return QPoint(t.x % 4, t.y);
        case Where::RightMargin:
            return QPoint(size.width() - 1 - t.x % 4, t.y);
        case Where::Pixel:
        case Where::Outside:
            return QPoint(t.x, t.y);
        }
        return {};
    }
};

// Plays the X input of a step to one view, each event once the one before has arrived, from the
// event loop: a drag out of the view runs a loop of its own, which plays the rest.
class Player {
public:
    Player(XInput &input, QAbstractScrollArea *side) : input_(input), side_(side) {}

    void move(QPoint viewportPoint)
    {
        const QPoint global = side_->viewport()->mapToGlobal(viewportPoint);
        then([this, global] { input_.moveTo(global); }, 4);
    }
    void button(bool down, int wait = 12, int which = 1)
    {
        then([this, down, which] { input_.button(which, down); }, wait);
    }
    void key(unsigned long keysym, bool down)
    {
        then([this, keysym, down] { input_.key(keysym, down); }, 2);
    }
    void modifiers(Qt::KeyboardModifiers modifiers, bool down)
    {
        if (modifiers & Qt::ControlModifier)
            key(XK_Control_L, down);
        if (modifiers & Qt::ShiftModifier)
            key(XK_Shift_L, down);
    }
    void wait(int ms)
    {
        then([] {}, ms);
    }
    void then(std::function<void()> act, int wait) { actions_.push_back({std::move(act), wait}); }

    // Plays every action; false when an event did not arrive. Returns what a drag carried out.
    bool play(QString *dragged)
    {
        dragged_ = dragged;
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(0, &loop, [this] { next(); });
        deadline_.start();
        loop.exec();
        return ok_;
    }

private:
    struct Action {
        std::function<void()> act;
        int wait;
    };

    void next()
    {
        if (auto *drag = side_->findChild<QDrag *>(); drag && dragged_->isEmpty())
            *dragged_ = drag->mimeData()->text();
        if (!input_.arrived()) {
            if (deadline_.elapsed() > 5000) {
                ok_ = false;
                loop_->quit();
                return;
            }
            QTimer::singleShot(1, loop_, [this] { next(); });
            return;
        }
        if (actions_.empty()) {
            // One more turn of the loop: what the last event made Qt send is delivered.
            QTimer::singleShot(0, loop_, [this] { loop_->quit(); });
            return;
        }
        const Action action = actions_.front();
        actions_.pop_front();
        action.act();
        deadline_.start();
        QTimer::singleShot(action.wait, loop_, [this] { next(); });
    }

    XInput &input_;
    QAbstractScrollArea *side_;
    std::deque<Action> actions_;
    QEventLoop *loop_ = nullptr;
    QString *dragged_ = nullptr;
    QElapsedTimer deadline_;
    bool ok_ = true;
};

struct Text {
    const char *name;
    QStringList lines;
};

QList<Text> texts()
{
    const QStringList reply = sampleReply(60);
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    QString longLine;
    for (int i = 0; longLine.size() < 100000; ++i)
        longLine += QStringLiteral("w%1 ").arg(i);
    longLine.truncate(100000);
    return {
        {"a short reply",
         {QStringLiteral("domain:        EXAMPLE.RU"),
          QStringLiteral("state:         REGISTERED, DELEGATED, VERIFIED"),
          QStringLiteral("Last update of WHOIS database: 2026-12-25")}},
        {"wrapped lines",
         {QStringLiteral("% The reply of a registry with remarks that run on:"), words,
          QStringLiteral("short"), words + words, QString(),
          QString(300, u'x') + QStringLiteral(" end"), QStringLiteral("last line")}},
        {"scripts",
         {QStringLiteral("cafe\u0301 au lait"), QStringLiteral("नमस्ते दुनिया, क्षत्रिय"),
          QStringLiteral("สวัสดีครับ ชาวโลก น้ำ"), QStringLiteral("ru 🇷🇺 ok 👍🏽 yes"),
          QStringLiteral("a 👨‍👩‍👧 b"), QStringLiteral("مرحبا بالعالم العربي"),
          QStringLiteral("שלום עולם, ישראל"), QStringLiteral("domain: مثال.امارات (ae) ok"),
          QStringLiteral("نطاق: example.qa ok"), QStringLiteral("域名：例子。中国 test"),
          QStringLiteral("key:\tvalue\t\tend"), QStringLiteral("a    b  -- c"),
          QStringLiteral("e-mail: info@example.ru, (c) 2026.")}},
        {"a reply", reply},
        {"a line of 100,000 characters",
         {QStringLiteral("first"), longLine, QStringLiteral("last")}},
    };
}

const ListedDifference *listed(const QString &stepClass, const char *text)
{
    for (const ListedDifference &d : KeptDifferences) {
        if (QRegularExpression(QStringLiteral("^(%1)").arg(QLatin1String(d.step)))
                .match(stepClass)
                .hasMatch() &&
            (!d.text || std::strcmp(d.text, text) == 0))
            return &d;
    }
    return nullptr;
}

// A difference found, with the shortest sequence of steps found to show it.
struct Finding {
    QString stepClass;
    const char *text;
    quint32 seed;
    QStringList aspects;
    QList<Step> steps;
    State ours;
    State qts;
    const ListedDifference *known = nullptr;
    int times = 1;
};

class Walk {
public:
    Walk(XInput &input, const Text &text, quint32 seed)
        : input_(input), text_(text), seed_(seed), random_(seed)
    {
    }

    // Walks `steps` steps, a fresh pair of views every episode; false when X failed.
    bool run(int steps, std::map<QString, Finding> &findings)
    {
        while (steps > 0) {
            QList<Step> episode;
            Sides sides(text_.lines);
            if (!sides.ready())
                return false;
            for (QElapsedTimer &t : sinceDoubleClick_)
                t.invalidate();
            unit_.clear();
            for (int n = 0; n < EpisodeSteps && steps > 0; ++n, --steps) {
                episode.append(generate(sides));
                State ours;
                State qts;
                if (!play(sides, episode.back(), ours, qts))
                    return false;
                const QStringList aspects = differing(ours, qts);
                const bool stray = sides.qtsStrayDrag->seen();
                if (aspects.isEmpty() && !stray)
                    continue;
                if (aspects.isEmpty())
                    break; // QPlainTextEdit drags on its own: a fresh pair walks on
                if (stray)
                    episode.back().stepClass +=
                        QStringLiteral(", after QPlainTextEdit dragged on its own");
                // A step may also take the views past the first cut of a long line.
                if (const QString past = QStringLiteral(", past the first cut of a long line");
                    !episode.back().stepClass.endsWith(past) && pastTheFirstCut(sides))
                    episode.back().stepClass += past;
                if (rangeKept_)
                    episode.back().stepClass +=
                        QStringLiteral(", with QPlainTextEdit's range from before a zoom");
                record(episode, aspects, ours, qts, findings);
                break; // the views parted: a fresh pair walks on
            }
        }
        return true;
    }

private:
    static constexpr int EpisodeSteps = 25;
    static constexpr int MostReplays = 30;

    int uniform(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

    Target anyCharacter(Sides &sides)
    {
        const QSize size = sides.edit->viewport()->size();
        const QTextCursor c = sides.edit->cursorForPosition(
            QPoint(uniform(0, size.width()), uniform(0, size.height())));
        return {Where::Character, c.blockNumber(), c.positionInBlock()};
    }

    Target anyPoint(Sides &sides, bool outsideToo)
    {
        const QSize size = sides.edit->viewport()->size();
        switch (uniform(0, outsideToo ? 6 : 5)) {
        case 0:
        case 1:
            return anyCharacter(sides);
        case 2:
            return {Where::Pixel, 0, 0, uniform(0, size.width() - 1),
                    uniform(0, size.height() - 1)};
        case 3:
            return {Where::BelowText, 0, 0, uniform(0, size.width() - 1), uniform(1, 60)};
        case 4: {
            const Where margins[] = {Where::TopMargin, Where::LeftMargin, Where::RightMargin};
            return {margins[uniform(0, 2)], 0, 0, uniform(0, size.width() - 1),
                    uniform(0, size.height() - 1)};
        }
        case 5:
            return anyCharacter(sides);
        default: {
            // Past one edge or two, near or far.
            int x = uniform(0, size.width() - 1);
            int y = uniform(0, size.height() - 1);
            const int out = uniform(0, 1) ? uniform(1, 12) : uniform(13, FarOut);
            switch (uniform(0, 4)) {
            case 0:
                y = -out;
                break;
            case 1:
                y = size.height() + out;
                break;
            case 2:
                x = -out;
                break;
            case 3:
                x = size.width() + out;
                break;
            default:
                x = uniform(0, 1) ? -out : size.width() + out;
                y = uniform(0, 1) ? -out : size.height() + out;
            }
            return {Where::Outside, 0, 0, x, y};
        }
        }
    }

    // Where a point lands, as QPlainTextEdit's text lies: a pixel may be under the text too.
    static QString landing(Sides &sides, const Target &t)
    {
        const QPoint p = sides.resolve(t);
        const QRect inside = sides.edit->viewport()->rect();
        if (!inside.contains(p))
            return p.y() < sides.edit->contentOffset().y() &&
                           sides.edit->firstVisibleBlock().blockNumber() > 0
                       ? QStringLiteral("outside the view, above the top line")
                       : QStringLiteral("outside the view");
        QTextCursor end(sides.edit->document());
        end.movePosition(QTextCursor::End);
        if (p.y() > sides.edit->cursorRect(end).bottom())
            return QStringLiteral("below the text");
        if (p.y() < 4)
            return QStringLiteral("in the top margin");
        if (p.x() < 4)
            return QStringLiteral("in the left margin");
        if (p.x() >= inside.width() - 4)
            return QStringLiteral("in the right margin");
        const QTextCursor c = sides.edit->cursorForPosition(p);
        if (c.positionInBlock() == c.block().length() - 1 &&
            p.x() > sides.edit->cursorRect(c).right())
            return QStringLiteral("past the end of a line");
        if (inSelection(sides, t))
            return QStringLiteral("in the selection");
        return QStringLiteral("on the text");
    }

    static bool inSelection(Sides &sides, const Target &t)
    {
        const QTextCursor c = sides.edit->cursorForPosition(sides.resolve(t));
        const QTextCursor selection = sides.edit->textCursor();
        return selection.hasSelection() && c.position() >= selection.selectionStart() &&
               c.position() <= selection.selectionEnd();
    }

    static QString whereName(const Target &t)
    {
        switch (t.where) {
        case Where::Character:
            return QStringLiteral("on a character");
        case Where::Pixel:
            return QStringLiteral("on a pixel");
        case Where::BelowText:
            return QStringLiteral("below the text");
        case Where::TopMargin:
            return QStringLiteral("in the top margin");
        case Where::LeftMargin:
            return QStringLiteral("in the left margin");
        case Where::RightMargin:
            return QStringLiteral("in the right margin");
        case Where::Outside:
            return QStringLiteral("outside the view");
        }
        return {};
    }

    // The character aimed at, and the pixel of the viewport it is.
    static QString targetDetails(Sides &sides, const Target &t)
    {
        const QPoint p = sides.resolve(t);
        const QString pixel = QStringLiteral("x %1 y %2").arg(p.x()).arg(p.y());
        return t.where == Where::Character
                   ? QStringLiteral("%1:%2 at %3").arg(t.line).arg(t.column).arg(pixel)
                   : pixel;
    }

    // Where the caret stands before a key, in QPlainTextEdit: the ends above all.
    static QString caretContext(Sides &sides)
    {
        const QTextCursor c = sides.edit->textCursor();
        QStringList where;
        if (c.atStart())
            where << QStringLiteral("at the start");
        else if (c.atEnd())
            where << QStringLiteral("at the end");
        const QTextLayout *layout = c.block().layout();
        const int row = layout->lineForTextPosition(c.positionInBlock()).lineNumber();
        if (c.blockNumber() == 0 && row == 0)
            where << QStringLiteral("on the first row");
        if (c.block() == sides.edit->document()->lastBlock() && row == layout->lineCount() - 1)
            where << QStringLiteral("on the last row");
        const QScrollBar *bar = sides.edit->verticalScrollBar();
        if (bar->value() == 0)
            where << QStringLiteral("on the first page");
        if (bar->value() == bar->maximum())
            where << QStringLiteral("on the last page");
        if (c.hasSelection())
            where << QStringLiteral("with a selection");
        return where.isEmpty() ? QString() : u' ' + where.join(QStringLiteral(", "));
    }

    // Whether QPlainTextEdit still scrolled by the range it had before a zoom, which it takes
    // anew only when its viewport is resized, where the result view has the one of the new font:
    // it is made to take it, as a resize to the same size does, once the views have parted.
    static bool keptTheRangeFromBeforeAZoom(Sides &sides)
    {
        const int kept = sides.edit->verticalScrollBar()->maximum();
        QWidget *viewport = sides.edit->viewport();
        QResizeEvent resize(viewport->size(), viewport->size());
        QCoreApplication::sendEvent(viewport, &resize);
        const int range = sides.edit->verticalScrollBar()->maximum();
        return range != kept && range == sides.view->verticalScrollBar()->maximum();
    }

    // Whether QPlainTextEdit's caret, anchor or top row is on a line the result view lays out in
    // pieces, near or past where the first piece ends.
    static bool pastTheFirstCut(Sides &sides)
    {
        constexpr int Near = 200;
        const QTextCursor c = sides.edit->textCursor();
        const QTextBlock top = sides.edit->firstVisibleBlock();
        for (const int position : {c.position(), c.anchor()}) {
            const QTextBlock b = sides.edit->document()->findBlock(position);
            if (b.length() > ShownRows::LongestPiece &&
                position - b.position() >= ShownRows::LongestPiece - Near)
                return true;
        }
        return top.length() > ShownRows::LongestPiece &&
               sides.edit->verticalScrollBar()->value() - top.firstLineNumber() > 0 &&
               sides.edit->top().section(u':', 1).toInt() >= ShownRows::LongestPiece - Near;
    }

    Step generate(Sides &sides)
    {
        static const struct {
            unsigned long keysym;
            const char *name;
        } keys[] = {{XK_Left, "Left"},    {XK_Right, "Right"},   {XK_Up, "Up"},
                    {XK_Down, "Down"},    {XK_Home, "Home"},     {XK_End, "End"},
                    {XK_Prior, "PageUp"}, {XK_Next, "PageDown"}, {XK_space, "Space"},
                    {XK_a, "A"}};
        Step s;
        const int pick = uniform(0, 99);
        if (pick < 38) {
            const auto &k = keys[uniform(0, 7)];
            s.kind = Kind::Key;
            s.keysym = k.keysym;
            const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                  Qt::ControlModifier,
                                                  Qt::ShiftModifier | Qt::ControlModifier};
            s.modifiers = mods[uniform(0, 3)];
            s.stepClass = QStringLiteral("key ") + modifierNames(s.modifiers) +
                          QLatin1String(k.name) + caretContext(sides);
        } else if (pick < 42) {
            const bool all = uniform(0, 1);
            const auto &k = keys[all ? 9 : 8];
            s.kind = Kind::Key;
            s.keysym = k.keysym;
            s.modifiers =
                all ? Qt::ControlModifier : (uniform(0, 1) ? Qt::ShiftModifier : Qt::NoModifier);
            s.stepClass = QStringLiteral("key ") + modifierNames(s.modifiers) +
                          QLatin1String(k.name) + caretContext(sides);
        } else if (pick < 47) {
            s.kind = Kind::Wheel;
            s.amount = uniform(0, 1) ? uniform(1, 3) : -uniform(1, 3);
            const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                                  Qt::ControlModifier};
            s.modifiers = mods[uniform(0, 3)];
            s.stepClass = QStringLiteral("wheel ") + modifierNames(s.modifiers) +
                          (s.amount > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        } else if (pick < 50) {
            s.kind = Kind::FractionalWheel;
            s.amount = uniform(1, 3) * 30 * (uniform(0, 1) ? 1 : -1);
            const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                  Qt::ControlModifier};
            s.modifiers = mods[uniform(0, 2)];
            s.stepClass = QStringLiteral("fractional wheel ") + modifierNames(s.modifiers) +
                          (s.amount > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        } else if (pick < 52) {
            s.kind = Kind::Pause;
            s.stepClass = QStringLiteral("pause");
        } else {
            static const struct {
                Kind kind;
                const char *name;
                bool drags;
            } mouse[] = {{Kind::Click, "click", false},
                         {Kind::Click, "click", false},
                         {Kind::ShiftClick, "Shift+click", false},
                         {Kind::DoubleClick, "double-click", false},
                         {Kind::TripleClick, "triple-click", false},
                         {Kind::Drag, "drag", true},
                         {Kind::Drag, "drag", true},
                         {Kind::DoubleClickDrag, "double-click and drag", true},
                         {Kind::TripleClickDrag, "triple-click and drag", true},
                         {Kind::Hold, "hold", false}};
            const auto &m = mouse[uniform(0, 9)];
            s.kind = m.kind;
            s.at = anyPoint(sides, false);
            s.stepClass = QLatin1String(m.name) + u' ' + landing(sides, s.at);
            if (m.drags) {
                s.to = anyPoint(sides, true);
                s.stepClass += QStringLiteral(" to ") + landing(sides, s.to);
            }
            if (sides.edit->textCursor().hasSelection())
                s.stepClass += QStringLiteral(", with a selection");
            // QPlainTextEdit keeps a double or triple click's unit until a press outside its
            // selection.
            if (!unit_.isEmpty() && (s.kind == Kind::ShiftClick || s.kind == Kind::Drag))
                s.stepClass += QStringLiteral(", since a ") + unit_;
            if (s.kind == Kind::DoubleClick || s.kind == Kind::DoubleClickDrag)
                unit_ = QStringLiteral("double-click");
            else if (s.kind == Kind::TripleClick || s.kind == Kind::TripleClickDrag)
                unit_ = QStringLiteral("triple-click");
            else if (s.kind != Kind::ShiftClick && !inSelection(sides, s.at))
                unit_.clear();
            if (sides.edit->verticalScrollBar()->value() > 0)
                s.stepClass += QStringLiteral(", scrolled");
        }
        if (pastTheFirstCut(sides))
            s.stepClass += QStringLiteral(", past the first cut of a long line");
        s.description = s.stepClass;
        if (s.kind >= Kind::Click && s.kind <= Kind::Hold) {
            s.description +=
                QStringLiteral(" (%1 %2").arg(whereName(s.at), targetDetails(sides, s.at));
            if (s.kind == Kind::Drag || s.kind == Kind::DoubleClickDrag ||
                s.kind == Kind::TripleClickDrag)
                s.description +=
                    QStringLiteral(" to %1 %2").arg(whereName(s.to), targetDetails(sides, s.to));
            s.description += u')';
        } else if (s.kind == Kind::Wheel) {
            s.description += QStringLiteral(", %1 notches").arg(std::abs(s.amount));
        } else if (s.kind == Kind::FractionalWheel) {
            s.description += QStringLiteral(", %1/120 of a notch").arg(std::abs(s.amount));
        }
        return s;
    }

    // The X input of a step, for one view; false when the step lands outside the view.
    bool input(Player &p, Sides &sides, QAbstractScrollArea *side, const Step &s)
    {
        const QPoint at = sides.resolve(s.at);
        const QPoint to = sides.resolve(s.to);
        const QRect inside = side->viewport()->rect();
        const QPoint middle = (at + to) / 2;
        const auto press = [&p](int wait = 12) { p.button(true, wait); };
        const auto release = [&p](int wait = 12) { p.button(false, wait); };
        switch (s.kind) {
        case Kind::Click:
        case Kind::ShiftClick:
        case Kind::DoubleClick:
        case Kind::TripleClick:
        case Kind::Drag:
        case Kind::DoubleClickDrag:
        case Kind::TripleClickDrag:
        case Kind::Hold: {
            if (!inside.contains(at))
                return false;
            const int clicks = s.kind == Kind::DoubleClick || s.kind == Kind::DoubleClickDrag   ? 2
                               : s.kind == Kind::TripleClick || s.kind == Kind::TripleClickDrag ? 3
                                                                                                : 1;
            if (s.kind == Kind::ShiftClick)
                p.modifiers(Qt::ShiftModifier, true);
            p.move(at);
            for (int n = 1; n < clicks; ++n) {
                press();
                release();
            }
            press(s.kind == Kind::Hold ? PauseLength : 12);
            if (s.kind == Kind::Drag || s.kind == Kind::DoubleClickDrag ||
                s.kind == Kind::TripleClickDrag) {
                p.move(middle);
                p.move(to);
                p.wait(10);
            }
            release();
            if (s.kind == Kind::ShiftClick)
                p.modifiers(Qt::ShiftModifier, false);
            return true;
        }
        case Kind::Key:
            p.modifiers(s.modifiers, true);
            p.key(s.keysym, true);
            p.key(s.keysym, false);
            p.modifiers(s.modifiers, false);
            return true;
        case Kind::Wheel:
            p.move(inside.center());
            p.modifiers(s.modifiers, true);
            for (int n = 0; n < std::abs(s.amount); ++n) {
                p.button(true, 2, s.amount > 0 ? 4 : 5);
                p.button(false, 2, s.amount > 0 ? 4 : 5);
            }
            p.modifiers(s.modifiers, false);
            return true;
        case Kind::FractionalWheel:
            // The X server has no wheel of less than a notch: a touchpad's turn comes as Qt
            // delivers it.
            p.then(
                [side, s] {
                    const QPoint point = side->viewport()->rect().center();
                    QWheelEvent event(point, side->viewport()->mapToGlobal(point), QPoint(),
                                      QPoint(0, s.amount), Qt::NoButton, s.modifiers,
                                      Qt::NoScrollPhase, false);
                    QCoreApplication::sendEvent(side->viewport(), &event);
                },
                2);
            return true;
        case Kind::Pause:
            p.wait(PauseLength);
            return true;
        }
        return false;
    }

    bool playOn(Sides &sides, int i, const Step &s, State &state)
    {
        QAbstractScrollArea *side = sides.side(i);
        // The steps of the two views take turns, so that a view waits for the other's step
        // between two of its own: after a double-click, each waits out the interval in which a
        // third click would make a triple click, however long the other's step took.
        if (sinceDoubleClick_[i].isValid() && sinceDoubleClick_[i].elapsed() < PauseLength)
            QTest::qWait(int(PauseLength - sinceDoubleClick_[i].elapsed()));
        sinceDoubleClick_[i].invalidate();
        side->setFocus();
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear(QClipboard::Selection);
        const DragBlind blind(sides.side(1 - i)->viewport());
        Player p(input_, side);
        State after;
        sides.qtsStrayDrag->setPlayed(i == 1);
        const bool played = !input(p, sides, side, s) || p.play(&after.dragged);
        sides.qtsStrayDrag->setPlayed(false);
        if (!played)
            return false;
        if (s.kind == Kind::DoubleClick || s.kind == Kind::DoubleClickDrag)
            sinceDoubleClick_[i].start();
        const QString dragged = after.dragged;
        after = i == 0 ? sides.stateOfView() : sides.stateOfEdit();
        after.dragged = dragged;
        after.primary = clipboard->text(QClipboard::Selection);
        clipboard->clear();
        if (i == 0)
            sides.view->copy();
        else
            sides.edit->copy();
        after.copied = clipboard->text();
        state = after;
        return true;
    }

    // One step to both views; a zoom is undone afterwards, so that the rows of both stay as
    // tall as each other's.
    bool play(Sides &sides, const Step &s, State &ours, State &qts)
    {
        if (!playOn(sides, 0, s, ours) || !playOn(sides, 1, s, qts))
            return false;
        rangeKept_ = false;
        if (sides.view->font() != sharedFont() || sides.edit->font() != sharedFont()) {
            if (!differing(ours, qts).isEmpty())
                rangeKept_ = keptTheRangeFromBeforeAZoom(sides);
            sides.view->setFont(sharedFont());
            sides.edit->setFont(sharedFont());
        }
        return true;
    }

    // Whether the steps, from fresh views, differ first after the last one, in these aspects.
    bool shows(const QList<Step> &steps, const QStringList &aspects, State &ours, State &qts)
    {
        Sides sides(text_.lines);
        if (!sides.ready())
            return false;
        for (QElapsedTimer &t : sinceDoubleClick_)
            t.invalidate();
        for (qsizetype n = 0; n < steps.size(); ++n) {
            if (!play(sides, steps[n], ours, qts))
                return false;
            const QStringList found = differing(ours, qts);
            if (!found.isEmpty())
                return n + 1 == steps.size() && found == aspects;
        }
        return false;
    }

    // The shortest sequence found that ends in the same step and differs the same way: the last
    // steps alone first, then without each step before.
    QList<Step> shrink(const QList<Step> &steps, const QStringList &aspects, State &ours,
                       State &qts)
    {
        int replays = 0;
        QList<Step> shortest = steps;
        for (qsizetype n = 1; n < steps.size() && replays < MostReplays; ++n, ++replays) {
            const QList<Step> tail = steps.mid(steps.size() - n);
            if (shows(tail, aspects, ours, qts)) {
                shortest = tail;
                break;
            }
        }
        for (qsizetype i = shortest.size() - 2; i >= 0 && replays < MostReplays; --i, ++replays) {
            QList<Step> fewer = shortest;
            fewer.removeAt(i);
            if (shows(fewer, aspects, ours, qts))
                shortest = fewer;
        }
        // The outcome of the shortest, as the report shows it.
        shows(shortest, aspects, ours, qts);
        return shortest;
    }

    void record(const QList<Step> &episode, const QStringList &aspects, const State &ours,
                const State &qts, std::map<QString, Finding> &findings)
    {
        const QString key =
            QLatin1String(text_.name) + QStringLiteral(" | ") + episode.back().stepClass;
        if (auto found = findings.find(key); found != findings.end()) {
            ++found->second.times;
            return;
        }
        Finding f{episode.back().stepClass, text_.name, seed_, aspects, episode, ours, qts};
        f.known = listed(f.stepClass, text_.name);
        if (!f.known || qEnvironmentVariableIsSet("VELM_WALK_SHRINK_ALL"))
            f.steps = shrink(episode, aspects, f.ours, f.qts);
        findings.emplace(key, f);
    }

    XInput &input_;
    const Text &text_;
    quint32 seed_;
    std::mt19937 random_;
    QElapsedTimer sinceDoubleClick_[2];
    QString unit_;           // the multiple click whose unit a Shift+click or a drag may extend by
    bool rangeKept_ = false; // the last step zoomed, and QPlainTextEdit kept its scroll range
};

QString report(const Finding &f)
{
    QStringList lines;
    lines << QStringLiteral("%1 | %2: %3 differ (seed %4, seen %5 times)%6")
                 .arg(QLatin1String(f.text), f.stepClass, f.aspects.join(QStringLiteral(", ")))
                 .arg(f.seed)
                 .arg(f.times)
                 .arg(f.known ? QStringLiteral(" [listed: ") + QLatin1String(f.known->why) + u']'
                              : QString());
    for (qsizetype i = 0; i < f.steps.size(); ++i)
        lines << QStringLiteral("    %1. %2").arg(i + 1).arg(f.steps[i].description);
    lines << QStringLiteral("    result view:    ") + describedState(f.ours);
    lines << QStringLiteral("    QPlainTextEdit: ") + describedState(f.qts);
    return lines.join(u'\n');
}

} // namespace

class WalkBesideQtTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void agreesStepForStep_data();
    void agreesStepForStep();

private:
    XInput input_;
};

void WalkBesideQtTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !input_.open())
        QSKIP("needs an X server with XTest");
    QApplication::setDoubleClickInterval(Interval);
    QApplication::setStartDragDistance(10);
    QApplication::setWheelScrollLines(3);
    qApp->installNativeEventFilter(&input_);
}

// Each row: a text and the seed of the walk on it.
void WalkBesideQtTest::agreesStepForStep_data()
{
    QTest::addColumn<int>("text");
    QTest::addColumn<quint32>("seed");
    const quint32 first = quint32(qEnvironmentVariableIntValue("VELM_WALK_SEED"));
    const QList<Text> all = texts();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << i << (first ? first + quint32(i) : quint32(2027 + i));
}

void WalkBesideQtTest::agreesStepForStep()
{
    QFETCH(int, text);
    QFETCH(quint32, seed);
    bool given = false;
    const int steps = qEnvironmentVariableIntValue("VELM_WALK_STEPS", &given);
    const Text walked = texts()[text];
    // A window of the program's own, never shown, for the markers to come to.
    QWidget markers;
    input_.setMarkerWindow(markers.winId());
    std::map<QString, Finding> findings;
    Walk walk(input_, walked, seed);
    QVERIFY2(walk.run(given ? steps : 60, findings), "an X event did not arrive");
    QStringList unlisted;
    for (const auto &[key, f] : findings) {
        qInfo().noquote() << report(f);
        if (!f.known)
            unlisted << report(f);
    }
    if (!unlisted.isEmpty())
        QFAIL(qPrintable(QStringLiteral("differences not listed:\n") + unlisted.join(u'\n')));
}

QTEST_MAIN(WalkBesideQtTest)
#include "tst_walkbesideqt.moc"
