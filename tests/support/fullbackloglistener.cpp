#include "tests/support/fullbackloglistener.h"

#include <cerrno>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace testsupport {
namespace {

// The time a loopback connect takes at most when the queue has room.
constexpr std::chrono::milliseconds LoopbackConnectLimit{1000};
// How long a dropped SYN is watched before the queue counts as full.
constexpr std::chrono::milliseconds DroppedSynWatch{20};

// Starts a non-blocking connect and waits up to `limit` for it to end; the socket is kept in
// `into`.
bool connectEnds(std::uint16_t port, std::chrono::milliseconds limit, UniqueFd &into)
{
    into = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(into.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS)
        return true;
    pollfd polled{into.get(), POLLOUT, 0};
    return ::poll(&polled, 1, static_cast<int>(limit.count())) > 0;
}

} // namespace

// With backlog 0 the queue holds one connection that nobody accepts; the SYNs after it are dropped.
FullBacklogListener::FullBacklogListener()
    : listener_(listenOnLoopback(0)), port_(localPort(listener_.get()))
{
    if (!connectEnds(port_, LoopbackConnectLimit, queued_) ||
        connectCompletesWithin(DroppedSynWatch))
        throw std::runtime_error("this kernel does not drop SYNs to a full listen queue");
}

bool FullBacklogListener::connectCompletesWithin(std::chrono::milliseconds limit) const
{
    UniqueFd attempt;
    return connectEnds(port_, limit, attempt);
}

} // namespace testsupport
