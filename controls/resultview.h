#pragma once

#include "controls/linedecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CopiedText;

// The read-only result view in the XP look. It keeps every line's bytes exactly as appended and
// decodes them only for display, as LineDecoder does, each line in the display charset it was
// appended under. Copying as text gives the lines as shown, one per line.
// Change it only through clearLines(), appendLine() and appendLineBlock(); it starts with one
// empty line.
// A line too long for the text layout to wrap in good time shows in pieces, each on rows of its
// own; its bytes stay one line.
class ResultView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ResultView(QWidget *parent = nullptr);
    ~ResultView() override;

    // What the view holds at most, whatever servers send: well under 1 GB of memory when both
    // are reached, and far less than the text document's own limit of 2^31 characters.
    static constexpr qsizetype DefaultMaxLines = 8 * 1024 * 1024;
    static constexpr qsizetype DefaultMaxBytes = 128 * 1024 * 1024;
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
    // appendLine() for each, then showAppended().
    void appendLines(const std::vector<std::string> &lines);
    // Lines appended from now on that are not valid UTF-8 show in `charset`, a name
    // QStringDecoder knows.
    void setDisplayCharset(QByteArrayView charset);

    qsizetype lineCount() const { return lineCount_; }
    // Walks the lines from the first: for tests and small views.
    QByteArray line(qsizetype i) const;
    // Every line followed by CR LF, the last one too: the bytes of a saved listing.
    QByteArray listing() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    std::size_t lineEnd(std::size_t start) const;
    qsizetype lineBytes() const { return qsizetype(bytes_.size()) - lineCount_; }
    void insertParagraphs(QTextCursor &end, QString &shown, qsizetype last,
                          qsizetype lastParagraph);
    void keepCopiedTexts();
    void keepShownParagraphsShaped();
    void forgetOldShapes();
    void forgetShapes(const QTextBlock &paragraph);

    // Every line followed by an LF. An LF inside a line (which only appendLine() can bring) is
    // noted in innerLineFeeds_, so that it does not end the line.
    std::string bytes_;
    std::vector<std::size_t> innerLineFeeds_; // ascending
    qsizetype lineCount_ = 1;
    qsizetype shownLines_ = 1;   // how many lines the document holds
    std::size_t shownBytes_ = 1; // and how many bytes of bytes_ they are
    qsizetype maxLines_ = DefaultMaxLines;
    qsizetype maxBytes_ = DefaultMaxBytes;
    LineDecoder decoder_;
    mutable std::vector<QPointer<CopiedText>> copies_; // that still read from the document
    std::vector<int> shapedParagraphs_;                // by block number, the oldest first
};
