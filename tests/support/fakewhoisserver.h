#pragma once

#include "tests/support/loopback.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// What the fake server does with a connection once it has read the query.
struct Response {
    enum class End { Close, Reset, StaySilent };
    std::string reply;
    End end = End::Close;
    std::size_t pieceSize = 0; // 0: the whole reply in one write
    std::chrono::milliseconds gap{0};
};

Response replyThenClose(std::string reply);
Response replyThenReset(std::string reply);
Response closeWithoutReply();
Response staySilent();
Response trickle(std::string reply, std::size_t pieceSize, std::chrono::milliseconds gap);

// A whois server on 127.0.0.1 with its own thread, serving one connection after another. It records
// the bytes each connection sent, read until CR LF or the peer's half-close, then answers as its
// script says. Silent connections stay open until the server is destroyed.
class FakeWhoisServer {
public:
    using Script = std::function<Response(int connection)>; // connections count from 0
    explicit FakeWhoisServer(Response everyConnection);
    explicit FakeWhoisServer(Script script);
    FakeWhoisServer(const FakeWhoisServer &) = delete;
    FakeWhoisServer &operator=(const FakeWhoisServer &) = delete;
    ~FakeWhoisServer();

    std::uint16_t port() const { return port_; }
    std::vector<std::string> queries() const;

private:
    using Responder = std::function<const Response &(int connection)>;
    explicit FakeWhoisServer(Responder responder);

    void serve();
    void answer(UniqueFd connection, const Response &response);
    std::string readQuery(int fd) const;
    bool sendAll(int fd, std::string_view bytes) const;
    bool await(int fd, short events, int timeoutMs = -1) const;

    Responder responder_;
    UniqueFd listener_;
    UniqueFd stop_;
    std::uint16_t port_;
    mutable std::mutex mutex_;
    std::vector<std::string> queries_;
    std::vector<UniqueFd> silent_;
    std::thread thread_;
};

} // namespace testsupport
