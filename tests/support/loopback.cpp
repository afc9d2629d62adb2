#include "tests/support/loopback.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

[[noreturn]] void failSetUp(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    UniqueFd old(std::exchange(fd_, other.release()));
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int UniqueFd::release()
{
    return std::exchange(fd_, -1);
}

UniqueFd bindLoopback()
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        failSetUp("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        failSetUp("bind to 127.0.0.1");
    return fd;
}

UniqueFd listenOnLoopback(int backlog)
{
    UniqueFd fd = bindLoopback();
    if (::listen(fd.get(), backlog) != 0)
        failSetUp("listen");
    return fd;
}

std::uint16_t localPort(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        failSetUp("getsockname");
    return ntohs(address.sin_port);
}

} // namespace testsupport
