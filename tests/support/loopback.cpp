/*
 * Makes IPv4 TCP sockets for the tests and throws when one can't be created, bound or set
 * listening. Every socket starts in bindTo, and localPort then tells which port the system picked
 * for port 0. A UniqueFd holds the descriptor from the start, so a throw halfway still closes it.
 */
#include "tests/support/loopback.h"

#include <cerrno>
#include <stdexcept>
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

UniqueFd bindTo(const std::string &ip, std::uint16_t port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        failSetUp("socket");
    // Lets a fixed port be bound again while connections of an earlier listener linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + ip);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        failSetUp(("bind to " + ip).c_str());
    return fd;
}

} // namespace

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    // The previous descriptor moves to `old`, which closes it on return. Moving an object onto
    // itself keeps its descriptor: release() leaves -1 behind, and that is what `old` gets.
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
    return bindTo("127.0.0.1", 0);
}

UniqueFd listenOn(const std::string &ip, std::uint16_t port, int backlog)
{
    UniqueFd fd = bindTo(ip, port);
    if (::listen(fd.get(), backlog) != 0)
        failSetUp("listen");
    return fd;
}

UniqueFd listenOnLoopback(int backlog)
{
    return listenOn("127.0.0.1", 0, backlog);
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
