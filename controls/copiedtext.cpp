/*
 * Answers a request for the text from one of two places: while document_ is set, retrieveData()
 * cuts start_ to end_ out of the document; after keep(), the base class hands over the stored
 * copy. formats() promises plain text in both states, even before any has been taken out.
 */
#include "controls/copiedtext.h"

#include <QTextCursor>

namespace {

const QString textFormat = QStringLiteral("text/plain");

// What QTextDocument::toPlainText makes of the document's own characters.
QString plainText(QString text)
{
    // Without branches, so that the compiler can do many characters at once.
    char16_t *c = reinterpret_cast<char16_t *>(text.data());
    for (char16_t *const end = c + text.size(); c != end; ++c) {
        const char16_t was = *c;
        const bool lineBreak = was == QChar::ParagraphSeparator || was == QChar::LineSeparator;
        *c = lineBreak ? u'\n' : was == QChar::Nbsp ? u' ' : was;
    }
    return text;
}

} // namespace

CopiedText::CopiedText(QTextDocument *document, int start, int end)
    : document_(document), start_(start), end_(end)
{
}

void CopiedText::keep()
{
    // A second call, or one after the document is destroyed, finds document_ null and leaves any
    // stored text alone.
    if (document_)
        setText(selectedText());
    document_ = nullptr;
}

QStringList CopiedText::formats() const
{
    return {textFormat};
}

QVariant CopiedText::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (document_ && mimeType == textFormat)
        return selectedText();
    return QMimeData::retrieveData(mimeType, type);
}

QString CopiedText::selectedText() const
{
    QTextCursor selection(document_.data());
    selection.setPosition(start_);
    selection.setPosition(end_, QTextCursor::KeepAnchor);
    return plainText(selection.selectedText());
}
