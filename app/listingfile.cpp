#include "app/listingfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// The system's words for the error, without the trailing spaces, line breaks and full stops
// that the error box would double.
std::string trimmed(std::string text)
{
    while (!text.empty() && std::strchr(" \r\n.", text.back()))
        text.pop_back();
    return text;
}

// Why the file could not be created. Two refusals QSaveFile words in its own terms are given in
// the system's; for the rest its message is the system's description of the error.
std::string whyNotCreated(const QString &path, const QFileDevice &file)
{
    if (QFileInfo(path).isDir())
        return trimmed(std::strerror(EISDIR));
    if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return trimmed(std::strerror(errno));
    return trimmed(file.errorString().toStdString());
}

// A device or a pipe has no content to lose, and cannot be replaced by a new file.
bool isSpecialFile(const QString &path)
{
    const QFileInfo target(path); // a symbolic link stands for the file it points to
    return target.exists() && !target.isFile() && !target.isDir();
}

// Unbuffered: every write reaches the file at once, so any failure shows here.
void writeAll(QFileDevice &file, const QString &path, const QByteArray &listing)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw std::runtime_error("Cannot create file \"" + path.toStdString() + "\". " +
                                 whyNotCreated(path, file));
    if (file.write(listing) != listing.size())
        throw std::runtime_error("Stream write error");
}

// The new file's bytes are on the disk: a full disk or a failing device that the writes did not
// report shows here, before the new file replaces anything.
bool reachedDisk(const QSaveFile &file)
{
    return ::fsync(file.handle()) == 0;
}

} // namespace

void saveListing(const QString &path, const QByteArray &listing)
{
    if (isSpecialFile(path)) {
        QFile device(path);
        writeAll(device, path, listing);
        return;
    }
    // Until commit() the new file has no name; leaving without it removes the file.
    QSaveFile file(path);
    writeAll(file, path, listing);
    if (!reachedDisk(file) || !file.commit())
        throw std::runtime_error("Stream write error");
}
