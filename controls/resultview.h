#pragma once

#include <QByteArray>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>
#include <string>
#include <string_view>
#include <vector>

// The read-only result view in the XP look. It keeps every line's bytes exactly as appended and
// decodes them only for display: a line that is valid UTF-8 shows as UTF-8, any other as
// Windows-1251; a trailing CR is not shown, and a NUL, CR, LF or Unicode line break inside a
// line shows as its control picture so that one line always shows as one line.
// Change it only through clearLines() and appendLine(); it starts with one empty line.
class ResultView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ResultView(QWidget *parent = nullptr);

    // Afterwards there are no lines and listing() is empty.
    void clearLines();
    // Keeps the line's bytes; it shows at the next showAppended(). An empty line is a line too.
    void appendLine(std::string_view line);
    // Shows every line appended since the last call, in one step, and scrolls to the end.
    void showAppended();
    // appendLine() for each, then showAppended().
    void appendLines(const std::vector<std::string> &lines);

    qsizetype lineCount() const { return qsizetype(starts_.size()) - 1; }
    QByteArray line(qsizetype i) const;
    // Every line followed by CR LF, the last one too: the bytes of a saved listing.
    QByteArray listing() const;

protected:
    bool event(QEvent *event) override;

private:
    std::string_view lineView(qsizetype i) const;
    void insertParagraphs(QTextCursor &end, qsizetype last);
    void appendDisplayed(QString &text, std::string_view line);

    QByteArray bytes_;              // all lines, back to back
    std::vector<qsizetype> starts_; // where each line starts in bytes_, then where the last ends
    qsizetype shownLines_ = 1;      // how many of them the document holds
    QStringDecoder cp1251_;
};
