#include "resultview/linedecoder.h"

#include "lookup/displaycharset.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr char16_t ControlPictures = 0x2400; // U+2400 is NUL's picture, U+240A LF's, U+240D CR's
constexpr char16_t NewlinePicture = 0x2424;
constexpr char Escape = '\x1b';

// Bytes that would break the line or hide in it: they show as their pictures.
bool showsAsPicture(unsigned char c)
{
    return c == '\0' || c == '\n' || c == '\r' || c == Escape;
}

bool holdsPictures(std::string_view s)
{
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return showsAsPicture(static_cast<unsigned char>(c)); });
}

constexpr std::uint64_t EveryByte = 0x0101010101010101;
constexpr std::uint64_t HighBits = 0x8080808080808080;

// The high bit of every byte of `word` below 0x20 is set; that of other bytes may be too, but only
// above one that is, which is all that "any" needs.
std::uint64_t controlBytes(std::uint64_t word)
{
    return (word - EveryByte * 0x20) & ~word & HighBits;
}

// True when every byte is ASCII that shows as itself. Most lines hold no control byte at all, and
// that is quick to see, eight bytes at a time: only a line with one is looked at again.
bool plainAscii(std::string_view s)
{
    std::uint64_t bits = 0;
    std::uint64_t controls = 0;
    if (s.size() < sizeof bits) {
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            bits |= c;
            controls |= c < 0x20 ? 0x80 : 0;
        }
    } else {
        const auto takeWord = [&](std::size_t at) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + at, sizeof word);
            bits |= word;
            controls |= controlBytes(word);
        };
        for (std::size_t at = 0; at + sizeof bits <= s.size(); at += sizeof bits)
            takeWord(at);
        takeWord(s.size() - sizeof bits); // the last word, overlapping the one before
    }
    return (bits & HighBits) == 0 && !((controls & HighBits) != 0 && holdsPictures(s));
}

// The escape sequences ISO-2022-JP switches its character sets with (RFC 1468): to JIS X 0208
// (1983 and 1978), back to ASCII, to JIS X 0201 Roman.
bool startsWithShift(std::string_view s)
{
    for (const std::string_view shift : {"\x1b$B", "\x1b$@", "\x1b(B", "\x1b(J"}) {
        if (s.starts_with(shift))
            return true;
    }
    return false;
}

// A 7-bit line with at least one shift of ISO-2022-JP.
bool shiftsIso2022Jp(std::string_view s)
{
    bool shifts = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
        shifts = shifts || startsWithShift(s.substr(i));
    }
    return shifts;
}

void showControlPictures(QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 && showsAsPicture(static_cast<unsigned char>(c)))
            text[i] = QChar(char16_t(ControlPictures + c));
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            text[i] = QChar(NewlinePicture); // they would break the line as the view's own do
    }
}

QStringDecoder decoderFor(const QByteArray &charset)
{
    return QStringDecoder(charset.constData(), QStringConverter::Flag::Stateless);
}

} // namespace

LineDecoder::LineDecoder() : iso2022jp_(decoderFor("ISO-2022-JP"))
{
    const QByteArray fallback(lookup::Windows1251.data(), qsizetype(lookup::Windows1251.size()));
    charsets_.push_back({0, fallback, decoderFor(fallback)});
}

void LineDecoder::setCharset(qsizetype firstLine, QByteArrayView charset)
{
    if (charsets_.back().name == charset)
        return;
    if (charsets_.back().firstLine == firstLine)
        charsets_.pop_back(); // it holds for no line
    if (charsets_.empty() || charsets_.back().name != charset)
        charsets_.push_back({firstLine, charset.toByteArray(), decoderFor(charset.toByteArray())});
}

void LineDecoder::appendShown(QString &text, qsizetype index, std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const auto bytes = QByteArrayView(line.data(), qsizetype(line.size()));
    if (plainAscii(line)) {
        text.append(QLatin1StringView(bytes));
        return;
    }
    const qsizetype from = text.size();
    text.append(decoded(bytes, index));
    showControlPictures(text, from);
}

QString LineDecoder::decoded(QByteArrayView line, qsizetype index)
{
    if (iso2022jp_.isValid() && shiftsIso2022Jp(std::string_view(line.data(), line.size()))) {
        iso2022jp_.resetState(); // every line starts in ASCII
        return iso2022jp_.decode(line);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(line);
    if (!utf8.hasError())
        return text;
    QStringDecoder &charset = charsetOf(index);
    if (!charset.isValid()) // a Qt built without the code page: at least one character a byte
        return QString::fromLatin1(line);
    return charset.decode(line);
}

QStringDecoder &LineDecoder::charsetOf(qsizetype index)
{
    const auto after =
        std::upper_bound(charsets_.begin(), charsets_.end(), index,
                         [](qsizetype i, const Charset &charset) { return i < charset.firstLine; });
    return std::prev(after)->decoder;
}
