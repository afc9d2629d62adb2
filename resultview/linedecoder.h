#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <string_view>
#include <vector>

// How the result view shows a reply line's bytes: a line with the shifts of ISO-2022-JP as
// ISO-2022-JP, a line that is valid UTF-8 as UTF-8, any other in the display charset of its line
// number (Windows-1251 until set otherwise). A trailing CR is not shown; a NUL, CR, LF, ESC or
// Unicode line break inside a line shows as its control picture, so that one line always shows
// as one line.
class LineDecoder {
public:
    LineDecoder();

    // Lines from `firstLine` on that are not valid UTF-8 show in `charset`, a name QStringDecoder
    // knows; the lines before keep theirs. `firstLine` never goes back.
    void setCharset(qsizetype firstLine, QByteArrayView charset);
    // The charset of the lines from the last setCharset() on.
    const QByteArray &charset() const { return charsets_.back().name; }
    // Appends the line numbered `index`, of these bytes, as it shows.
    void appendShown(QString &text, qsizetype index, std::string_view line);

private:
    // A display charset from a line on, until the next one's first line.
    struct Charset {
        qsizetype firstLine;
        QByteArray name;
        QStringDecoder decoder;
    };

    QString decoded(QByteArrayView line, qsizetype index);
    QStringDecoder &charsetOf(qsizetype index);

    std::vector<Charset> charsets_; // by first line, the first one from line 0
    QStringDecoder iso2022jp_;
};
