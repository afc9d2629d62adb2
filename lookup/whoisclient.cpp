#include "lookup/whoisclient.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lookup {
namespace {

using Clock = std::chrono::steady_clock;

// Replies are read straight into the string, at most this much at a time: its capacity doubles, but
// only the part about to be read into is initialised.
constexpr std::size_t readChunk = 64 * 1024;

// The server of one exchange, named in every failure.
struct Peer {
    const std::string &host;
    std::uint16_t port;

    [[noreturn]] void fail(std::string_view step, std::string_view reason) const
    {
        std::string message(step);
        message.append(" ").append(host).append(":").append(std::to_string(port));
        message.append(" failed: ").append(reason);
        throw WhoisError(message);
    }
    [[noreturn]] void failWithErrno(std::string_view step, int error) const
    {
        fail(step, std::strerror(error));
    }
};

// Closes the socket on every path out of the exchange.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Waits until the socket is ready for `events`; going past `limit` fails the step.
void awaitReady(const Peer &peer, std::string_view step, int fd, short events,
                std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        pollfd waited{fd, events, 0};
        const int ready = ::poll(&waited, 1, millisecondsUntil(deadline));
        if (ready > 0)
            return;
        if (ready == 0)
            peer.failWithErrno(step, ETIMEDOUT);
        if (errno != EINTR)
            peer.failWithErrno(step, errno);
    }
}

// Runs one non-blocking send or recv until it does something, waiting while the socket is not
// ready.
template <typename Transfer>
std::size_t transferSome(const Peer &peer, std::string_view step, int fd, short events,
                         std::chrono::milliseconds limit, Transfer transfer)
{
    for (;;) {
        const ssize_t done = transfer();
        if (done >= 0)
            return static_cast<std::size_t>(done);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            awaitReady(peer, step, fd, events, limit);
        else if (errno != EINTR)
            peer.failWithErrno(step, errno);
    }
}

in_addr lookUpHost(const Peer &peer)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int status = ::getaddrinfo(peer.host.c_str(), nullptr, &hints, &found);
    if (status != 0)
        peer.fail("resolve", status == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(status));
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    return reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
}

// A dotted IPv4 address is taken as it is; anything else goes through the system's name lookup.
sockaddr_in resolve(const Peer &peer)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(peer.port);
    if (::inet_pton(AF_INET, peer.host.c_str(), &address.sin_addr) != 1)
        address.sin_addr = lookUpHost(peer);
    return address;
}

void confirmConnected(const Peer &peer, int fd)
{
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error != 0)
        peer.failWithErrno("connect to", error);
}

void connectTo(const Peer &peer, const Socket &socket, const sockaddr_in &address,
               std::chrono::milliseconds limit)
{
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return;
    // An interrupted connect goes on in the background, as a non-blocking one does.
    if (errno != EINPROGRESS && errno != EINTR)
        peer.failWithErrno("connect to", errno);
    awaitReady(peer, "connect to", socket.fd(), POLLOUT, limit);
    confirmConnected(peer, socket.fd());
}

void sendAll(const Peer &peer, const Socket &socket, std::string_view bytes,
             std::chrono::milliseconds limit)
{
    while (!bytes.empty()) {
        bytes.remove_prefix(transferSome(peer, "send to", socket.fd(), POLLOUT, limit, [&] {
            return ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }));
    }
}

// Gives the reply room for the next read, past its current size.
void makeRoom(std::string &reply)
{
    if (reply.capacity() - reply.size() < readChunk)
        reply.reserve(std::max(reply.capacity() * 2, readChunk));
    reply.resize(std::min(reply.capacity(), reply.size() + readChunk));
}

// Reads until the server closes; `limit` bounds each silence, not the whole reply.
std::string readReply(const Peer &peer, const Socket &socket, std::chrono::milliseconds limit)
{
    std::string reply;
    std::size_t used = 0;
    for (;;) {
        if (used == reply.size())
            makeRoom(reply);
        const std::size_t received =
            transferSome(peer, "receive from", socket.fd(), POLLIN, limit, [&] {
                return ::recv(socket.fd(), reply.data() + used, reply.size() - used, 0);
            });
        if (received == 0)
            break;
        used += received;
    }
    reply.resize(used);
    return reply;
}

} // namespace

std::string WhoisClient::ask(const std::string &query)
{
    const Peer peer{host, port};
    const sockaddr_in address = resolve(connectAddress.empty() ? peer : Peer{connectAddress, port});
    const Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        peer.failWithErrno("open a socket for", errno);
    connectTo(peer, socket, address, connectTimeout);
    sendAll(peer, socket, query + "\r\n", readTimeout);
    return readReply(peer, socket, readTimeout);
}

} // namespace lookup
