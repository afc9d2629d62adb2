#include "lookup/whoisclient.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lookup {
namespace {

using Clock = std::chrono::steady_clock;

// Replies are read straight into the string, at most ReadChunk at a time, and only the part about
// to be read into is initialised. A reply that outgrows its first chunk gets room for a large one
// at once: capacity that is never touched costs address space, not memory, and the reply is not
// copied over and over as it grows.
constexpr std::size_t ReadChunk = 64 * 1024;
constexpr std::size_t LargeReply = 64 * 1024 * 1024;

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
    Socket(Socket &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket &operator=(Socket &&) = delete;
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// How long one wait of a step may last: `each` from its start, and never past the query's deadline.
struct Wait {
    std::chrono::milliseconds each;
    Clock::time_point deadline;

    Clock::time_point end() const { return std::min(Clock::now() + each, deadline); }
};

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Waits until the socket is ready for `events`; going past the wait's end fails the step.
void awaitReady(const Peer &peer, std::string_view step, int fd, short events, Wait wait)
{
    const auto deadline = wait.end();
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
std::size_t transferSome(const Peer &peer, std::string_view step, int fd, short events, Wait wait,
                         Transfer transfer)
{
    for (;;) {
        const ssize_t done = transfer();
        if (done >= 0)
            return static_cast<std::size_t>(done);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            awaitReady(peer, step, fd, events, wait);
        else if (errno != EINTR)
            peer.failWithErrno(step, errno);
    }
}

// One name lookup, shared by the query that waits for it and the thread that makes it.
struct NameLookup {
    std::string host;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int status = 0;
    int error = 0;
    std::vector<in_addr> addresses;
};

// The system's name lookup for every IPv4 address of the host, in the order it gives them.
void lookUpAll(NameLookup &lookup)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    int status = ::getaddrinfo(lookup.host.c_str(), nullptr, &hints, &found);
    const int error = errno;
    std::vector<in_addr> addresses;
    try {
        for (const addrinfo *each = found; each != nullptr; each = each->ai_next)
            addresses.push_back(reinterpret_cast<const sockaddr_in *>(each->ai_addr)->sin_addr);
    } catch (const std::bad_alloc &) {
        status = EAI_MEMORY;
    }
    if (found != nullptr)
        ::freeaddrinfo(found);
    const std::lock_guard lock(lookup.mutex);
    lookup.status = status;
    lookup.error = error;
    lookup.addresses = std::move(addresses);
    lookup.done = true;
    lookup.finished.notify_one();
}

// getaddrinfo takes no time limit, and the resolver's retries or a stuck name service can block it
// for minutes. So it runs on a thread of its own, which owns its share of the lookup: a query that
// gives up on it returns at once, and the thread finishes later and frees what it found.
std::vector<in_addr> lookUpHost(const Peer &peer, Wait wait)
{
    auto lookup = std::make_shared<NameLookup>();
    lookup->host = peer.host;
    try {
        std::thread([lookup] { lookUpAll(*lookup); }).detach();
    } catch (const std::system_error &e) {
        peer.failWithErrno("resolve", e.code().value());
    }
    std::unique_lock lock(lookup->mutex);
    if (!lookup->finished.wait_until(lock, wait.end(), [&] { return lookup->done; }))
        peer.failWithErrno("resolve", ETIMEDOUT);
    if (lookup->status != 0)
        peer.fail("resolve", lookup->status == EAI_SYSTEM ? std::strerror(lookup->error)
                                                          : ::gai_strerror(lookup->status));
    if (lookup->addresses.empty())
        peer.fail("resolve", ::gai_strerror(EAI_NONAME));
    return std::move(lookup->addresses);
}

// A dotted IPv4 address is taken as it is; anything else goes through the system's name lookup.
std::vector<sockaddr_in> resolve(const Peer &peer, Wait wait)
{
    in_addr dotted{};
    std::vector<in_addr> found;
    if (::inet_pton(AF_INET, peer.host.c_str(), &dotted) == 1)
        found.push_back(dotted);
    else
        found = lookUpHost(peer, wait);
    std::vector<sockaddr_in> addresses(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        addresses[i].sin_family = AF_INET;
        addresses[i].sin_port = htons(peer.port);
        addresses[i].sin_addr = found[i];
    }
    return addresses;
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

Socket connectTo(const Peer &peer, const sockaddr_in &address, Wait wait)
{
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        peer.failWithErrno("open a socket for", errno);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return socket;
    // An interrupted connect goes on in the background, as a non-blocking one does.
    if (errno != EINPROGRESS && errno != EINTR)
        peer.failWithErrno("connect to", errno);
    awaitReady(peer, "connect to", socket.fd(), POLLOUT, wait);
    confirmConnected(peer, socket.fd());
    return socket;
}

// Tries the addresses in turn while the query's deadline allows; the last failure is the query's.
Socket connectToAny(const Peer &peer, const std::vector<sockaddr_in> &addresses, Wait wait)
{
    for (std::size_t i = 0;; ++i) {
        try {
            return connectTo(peer, addresses[i], wait);
        } catch (const WhoisError &) {
            if (i + 1 == addresses.size() || Clock::now() >= wait.deadline)
                throw;
        }
    }
}

void sendAll(const Peer &peer, const Socket &socket, std::string_view bytes, Wait wait)
{
    while (!bytes.empty()) {
        bytes.remove_prefix(transferSome(peer, "send to", socket.fd(), POLLOUT, wait, [&] {
            return ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }));
    }
}

// Asks for the room of a large reply to be backed by pages of 2 MiB where the system allows it:
// taking fresh memory 4 KiB at a time, a fault each, was a third of the time to read a reply of
// tens of megabytes. At most one page more of memory is taken than the reply needs.
void adviseLargePages(std::string &reply)
{
    constexpr std::uintptr_t LargePage = 2 * 1024 * 1024;
    const auto start = std::uintptr_t(reply.data());
    const std::uintptr_t from = (start + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t to = (start + reply.capacity()) & ~(LargePage - 1);
    if (from < to)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

// Gives the reply room for the next read, past its current size and up to `bound`.
void makeRoom(std::string &reply, std::size_t bound)
{
    if (reply.capacity() - reply.size() < ReadChunk) {
        reply.reserve(
            std::min(reply.size() < LargeReply ? LargeReply : reply.capacity() * 2, bound));
        adviseLargePages(reply);
    }
    reply.resize(std::min({reply.capacity(), reply.size() + ReadChunk, bound}));
}

// Reads until the server closes; `wait` bounds each silence and the whole query. A reply of
// `bound` bytes gets one more read, into a byte of its own: a server that still has something to
// say fails the query.
std::string readReply(const Peer &peer, const Socket &socket, Wait wait, std::size_t bound)
{
    std::string reply;
    reply.reserve(ReadChunk);
    std::size_t used = 0;
    char beyond = 0;
    for (;;) {
        if (used == reply.size() && used < bound)
            makeRoom(reply, bound);
        const bool full = used == bound;
        const std::size_t received =
            transferSome(peer, "receive from", socket.fd(), POLLIN, wait, [&] {
                return full ? ::recv(socket.fd(), &beyond, 1, 0)
                            : ::recv(socket.fd(), reply.data() + used, reply.size() - used, 0);
            });
        if (received == 0)
            break;
        if (full)
            peer.fail("receive from",
                      "the reply is longer than " + std::to_string(bound) + " bytes");
        used += received;
    }
    reply.resize(used);
    return reply;
}

// The query is one line of the protocol, ended by the CR LF sent after it: a CR or LF of its own
// would put a second request on the wire, and a NUL ends the query early on many servers. Such a
// query is refused before anything is looked up or sent.
void checkQuery(const Peer &peer, std::string_view query)
{
    constexpr std::string_view forbidden("\r\n\0", 3);
    const auto at = query.find_first_of(forbidden);
    if (at == std::string_view::npos)
        return;
    const char *name = query[at] == '\r'   ? "a carriage return (byte 13)"
                       : query[at] == '\n' ? "a line feed (byte 10)"
                                           : "a NUL (byte 0)";
    peer.fail("send a query to",
              std::string("the query holds ") + name + " at position " + std::to_string(at));
}

} // namespace

std::string WhoisClient::ask(const std::string &host, const std::string &query)
{
    const Peer peer{host, port};
    checkQuery(peer, query);
    const auto deadline = Clock::now() + queryTimeout;
    const auto addresses = resolve(connectAddress.empty() ? peer : Peer{connectAddress, port},
                                   {resolveTimeout, deadline});
    const Socket socket = connectToAny(peer, addresses, {connectTimeout, deadline});
    sendAll(peer, socket, query + "\r\n", {readTimeout, deadline});
    return readReply(peer, socket, {readTimeout, deadline}, maxReplySize);
}

} // namespace lookup
