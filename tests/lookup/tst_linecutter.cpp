// The line cutter: a reply cut at LF only, CR kept, and its first line.
#include "lookup/linecutter.h"
#include "replyshapes.h"

#include <QTest>

namespace {

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArrayList cut(const QByteArray &reply)
{
    QByteArrayList lines;
    // The views point into a temporary string that lives only until this call returns, so each
    // line is copied as it arrives.
    lookup::forEachReplyLine(reply.toStdString(),
                             [&](std::string_view line) { lines.append(bytes(line)); });
    return lines;
}

} // namespace

class LineCutterTest : public QObject {
    Q_OBJECT

private slots:
    void cutsReplyLines_data() { replyShapes(); }
    void cutsReplyLines();
};

void LineCutterTest::cutsReplyLines()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, first);

    QCOMPARE(cut(reply), lines);
    // A named string, because the view returned by firstReplyLine() may point into it and must
    // stay valid through the comparison.
    const std::string text = reply.toStdString();
    QCOMPARE(bytes(lookup::firstReplyLine(text)), first);
}

QTEST_GUILESS_MAIN(LineCutterTest)
#include "tst_linecutter.moc"
