#include "app/listingfile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The system's words for the error, without the trailing spaces, line breaks and full stops
// that the error box would double.
std::string reason(int error)
{
    std::string text = std::strerror(error);
    while (!text.empty() && std::strchr(" \r\n.", text.back()))
        text.pop_back();
    return text;
}

class File {
public:
    explicit File(const QString &path)
        : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                     0666))
    {
        if (fd_ < 0)
            throw std::runtime_error("Cannot create file \"" + path.toStdString() + "\". " +
                                     reason(errno));
    }
    ~File() { ::close(fd_); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    void write(const char *data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw std::runtime_error("Stream write error");
            data += written;
            size -= written;
        }
    }

private:
    int fd_;
};

} // namespace

void saveListing(const QString &path, const QByteArray &listing)
{
    File file(path);
    file.write(listing.constData(), listing.size());
}
