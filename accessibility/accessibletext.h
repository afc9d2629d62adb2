#pragma once

#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <functional>

class QLineEdit;
class ResultView;

// The text of an edit for assistive technology: reading, the cursor, the selection and, for an
// editable one, changes. Every change asks `mayChange` first and is dropped when it says no.
class EditText : public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    using Gate = std::function<bool()>;
    explicit EditText(Gate mayChange) : mayChange_(std::move(mayChange)) {}

    virtual bool readOnly() const = 0;
    virtual bool multiLine() const = 0;

    int selectionCount() const override;
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    void setCursorPosition(int position) override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

protected:
    // The edit's own operations, called only once the gate let them through, with the offsets
    // as the reader gave them.
    virtual void select(int start, int end) = 0;
    virtual void moveCursor(int position) = 0;
    virtual void replace(int start, int end, const QString &text) = 0;
    // The current selection as [start, end); empty when none.
    virtual std::pair<int, int> selected() const = 0;

private:
    bool mayChange() const;

    Gate mayChange_;
};

class LineEditText : public EditText {
public:
    LineEditText(QLineEdit *edit, Gate mayChange) : EditText(std::move(mayChange)), edit_(edit) {}

    bool readOnly() const override;
    bool multiLine() const override { return false; }
    int cursorPosition() const override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;

protected:
    void select(int start, int end) override;
    void moveCursor(int position) override;
    void replace(int start, int end, const QString &text) override;
    std::pair<int, int> selected() const override;

private:
    QLineEdit *edit_;
};

// The result view's shown lines, read-only, with LFs between them.
class ResultViewText : public EditText {
public:
    ResultViewText(ResultView *view, Gate mayChange) : EditText(std::move(mayChange)), view_(view)
    {
    }

    bool readOnly() const override { return true; }
    bool multiLine() const override { return true; }
    int cursorPosition() const override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    // Within the line of the offset, not the whole text: a reply may be a million lines; a line
    // boundary gives the row on screen, whatever the line's length.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;

protected:
    void select(int start, int end) override;
    void moveCursor(int position) override;
    void replace(int, int, const QString &) override {}
    std::pair<int, int> selected() const override;

private:
    bool inText(int offset) const;
    QString around(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                   int *endOffset) const;
    int rowWidth() const;
    const QString &shownLine(qsizetype line) const;

    ResultView *view_;
    struct Decoded {
        qsizetype line = -1;
        quint64 generation = 0;
        QString text;
    };
    mutable Decoded decoded_;
};
