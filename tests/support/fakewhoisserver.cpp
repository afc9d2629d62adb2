/*
 * Serves scripted replies over TCP from a thread of its own, for tests of a client that sends a
 * one-line query. serve() takes one connection at a time: it reads up to the line feed, records
 * the bytes, asks the responder for a Response and has answer() play it, whole or in pieces, until
 * it closes, resets or holds the connection. The sockets it accepts do not block; waiting is left
 * to await(), which watches the stop signal as well, so the destructor can end any wait. The
 * recorded queries are shared with the test's thread under mutex_.
 */
#include "tests/support/fakewhoisserver.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

UniqueFd makeStopSignal()
{
    UniqueFd fd(::eventfd(0, EFD_CLOEXEC));
    if (fd.get() < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    return fd;
}

void resetOnClose(int fd)
{
    // Lingering for zero seconds makes the later close() send a reset instead of an orderly end,
    // and drops what is still unsent.
    const linger abortive{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}

void sendPiecesAtOnce(int fd)
{
    // Without this the kernel may hold small writes back and merge them, and the client would not
    // see the pieces apart.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

Response replyThenClose(std::string reply)
{
    return {.reply = std::move(reply), .end = Response::End::Close};
}

Response replyThenReset(std::string reply)
{
    return {.reply = std::move(reply), .end = Response::End::Reset};
}

Response closeWithoutReply()
{
    return {};
}

Response staySilent()
{
    return {.reply = {}, .end = Response::End::StaySilent};
}

Response trickle(std::string reply, std::size_t pieceSize, std::chrono::milliseconds gap)
{
    return {.reply = std::move(reply), .pieceSize = pieceSize, .gap = gap};
}

// A fixed response is served by reference: a benchmark's 10 MB reply is not copied per connection.
FakeWhoisServer::FakeWhoisServer(Response everyConnection)
    : FakeWhoisServer(ListenAddress{},
                      Responder([response = std::move(everyConnection)](int, const std::string &)
                                    -> const Response & { return response; }),
                      Finished{})
{
}

FakeWhoisServer::FakeWhoisServer(Script script, ListenAddress address, Finished finished)
    : FakeWhoisServer(
          address,
          Responder([script = std::move(script), last = Response{}](
                        int connection, const std::string &query) mutable -> const Response & {
              // The responder hands out a reference, so the script's result is kept in the
              // closure, where it stays valid until the next connection's call.
              last = script(connection, query);
              return last;
          }),
          std::move(finished))
{
}

// The thread starts running serve() while the object is still being constructed, so whatever
// serve() uses has to be initialized before thread_.
FakeWhoisServer::FakeWhoisServer(const ListenAddress &address, Responder responder,
                                 Finished finished)
    : responder_(std::move(responder)), finished_(std::move(finished)),
      listener_(listenOn(address.ip, address.port, SOMAXCONN)), stop_(makeStopSignal()),
      port_(localPort(listener_.get())), thread_([this] { serve(); })
{
}

FakeWhoisServer::~FakeWhoisServer()
{
    // Nothing reads the eventfd, so after this one write it stays readable and every later await()
    // returns false. That lets join() return even if the thread is in the middle of a slow reply.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(stop_.get(), &one, sizeof one);
    thread_.join();
}

std::vector<std::string> FakeWhoisServer::queries() const
{
    const std::lock_guard lock(mutex_);
    return queries_;
}

void FakeWhoisServer::serve()
{
    for (int connection = 0; await(listener_.get(), POLLIN);) {
        UniqueFd accepted(
            ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (accepted.get() < 0)
            continue;
        std::string received;
        receive(accepted.get(), received, true);
        std::size_t entry;
        {
            const std::lock_guard lock(mutex_);
            entry = queries_.size();
            // Recorded before the reply goes out, so a test can see the query while the answer is
            // still under way or held silent.
            queries_.push_back(received);
        }
        // Without a line feed find() gives npos and the whole text is the query. A carriage return
        // stays: "example.ru\r\n" is passed on as "example.ru\r".
        const std::string query = received.substr(0, received.find('\n'));
        const Response &response = responder_(connection++, query);
        const std::size_t asked = received.size();
        answer(std::move(accepted), response, received);
        // While closing, answer() goes on reading until the client closes; anything sent after the
        // query is added to the same entry.
        if (received.size() != asked) {
            const std::lock_guard lock(mutex_);
            queries_[entry] = received;
        }
        if (finished_)
            finished_(received, response);
    }
}

void FakeWhoisServer::answer(UniqueFd connection, const Response &response, std::string &received)
{
    sendPiecesAtOnce(connection.get());
    const std::string_view reply = response.reply;
    // A piece size of 0 sends the reply in one go. A reply of 10 bytes in pieces of 4 goes out as
    // 4, 4 and 2, with a pause before the second and the third.
    const std::size_t piece = response.pieceSize > 0 ? response.pieceSize : reply.size();
    const auto pause = [&] { return await(-1, 0, static_cast<int>(response.gap.count())); };
    for (std::size_t at = 0; at < reply.size(); at += piece) {
        if ((at > 0 && !pause()) || !sendAll(connection.get(), reply.substr(at, piece)))
            return;
    }
    switch (response.end) {
    case Response::End::Close:
        ::shutdown(connection.get(), SHUT_WR);
        // Reads until the client closes its side, because closing a socket with unread input sends
        // a reset, which could cost the client the end of the reply.
        receive(connection.get(), received, false);
        break;
    case Response::End::Reset:
        // A reset can discard data the client has not read yet; the gap gives it time to take the
        // reply first.
        if (response.gap.count() > 0 && !pause())
            return;
        resetOnClose(connection.get());
        break;
    case Response::End::StaySilent:
        // Moved into the member so that the connection stays open after this function returns;
        // otherwise it would be closed here.
        silent_.push_back(std::move(connection));
        break;
    }
}

// Appends what the peer sends, up to a line feed when `untilLineFeed`, else until it closes.
void FakeWhoisServer::receive(int fd, std::string &received, bool untilLineFeed) const
{
    char buffer[4096];
    // The check comes before each wait, so once a line feed has arrived nothing more is waited
    // for; bytes that came along behind it are kept.
    while (!(untilLineFeed && received.find('\n') != std::string::npos) && await(fd, POLLIN)) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0)
            received.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
}

// False when the peer has gone or the server is stopping.
bool FakeWhoisServer::sendAll(int fd, std::string_view bytes) const
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; the default SIGPIPE
        // would end the whole test process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0)
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        else if (errno == EAGAIN ? !await(fd, POLLOUT) : errno != EINTR)
            return false;
    }
    return true;
}

// Waits for `events` on `fd` (a negative fd: only the timeout); false once the server is stopping.
bool FakeWhoisServer::await(int fd, short events, int timeoutMs) const
{
    pollfd polled[2] = {{stop_.get(), POLLIN, 0}, {fd, events, 0}};
    int ready;
    do
        ready = ::poll(polled, 2, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // A timeout counts as true, which is what a pause between pieces needs. So does an error or
    // hang-up on `fd`: the recv() or send() that follows reports it.
    return ready >= 0 && (polled[0].revents & POLLIN) == 0;
}

} // namespace testsupport
