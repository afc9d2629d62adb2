#include "resultview/copiedtext.h"

namespace {

const QString TextFormat = QStringLiteral("text/plain");

// A copy of up to this many bytes of lines is made text when the view lets its lines go; a larger
// one keeps the lines, which take half the memory of their text or less.
constexpr std::size_t KeptAsText = 1024 * 1024;

} // namespace

CopiedText::CopiedText(std::shared_ptr<const LineStore> lines, TextPosition from, TextPosition to)
    : lines_(std::move(lines)), from_(from), to_(to)
{
}

void CopiedText::keep()
{
    if (!lines_ || lines_->bytesBetween(from_.line, to_.line + 1) > KeptAsText)
        return;
    setText(selectedText());
    lines_.reset();
}

QStringList CopiedText::formats() const
{
    return {TextFormat};
}

QVariant CopiedText::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (lines_ && mimeType == TextFormat)
        return selectedText();
    return QMimeData::retrieveData(mimeType, type);
}

QString CopiedText::selectedText() const
{
    return lines_->shownText(from_.line, from_.column, to_.line + 1, to_.column);
}
