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

// What the fake server does with a connection once it has read the query. Close ends in the orderly
// way and then reads on until the client closes, so that every byte the client sent is recorded.
struct Response {
    enum class End { Close, Reset, StaySilent };
    std::string reply;
    End end = End::Close;
    std::size_t pieceSize = 0;        // 0: the whole reply in one write
    std::chrono::milliseconds gap{0}; // between pieces, and before a reset
};

Response replyThenClose(std::string reply);
Response replyThenReset(std::string reply);
Response closeWithoutReply();
Response staySilent();
Response trickle(std::string reply, std::size_t pieceSize, std::chrono::milliseconds gap);

// Where a fake server listens: port 0 is one the system picks.
struct ListenAddress {
    std::string ip = "127.0.0.1";
    std::uint16_t port = 0;
};

// A whois server with its own thread, on 127.0.0.1 and a port the system picks unless told
// otherwise, serving one connection after another. It reads each query up to its line feed (or the
// peer's half-close), answers as its script says and records every byte the connection sent.
// Silent connections stay open until the server is destroyed.
class FakeWhoisServer {
public:
    // Connections count from 0; `query` is what the connection sent up to its line feed.
    using Script = std::function<Response(int connection, const std::string &query)>;
    // Called once a connection is over, with every byte it sent and the response it got.
    using Finished = std::function<void(const std::string &received, const Response &response)>;
    explicit FakeWhoisServer(Response everyConnection);
    explicit FakeWhoisServer(Script script, ListenAddress address = {}, Finished finished = {});
    FakeWhoisServer(const FakeWhoisServer &) = delete;
    FakeWhoisServer &operator=(const FakeWhoisServer &) = delete;
    ~FakeWhoisServer();

    std::uint16_t port() const { return port_; }
    std::vector<std::string> queries() const;

private:
    using Responder = std::function<const Response &(int connection, const std::string &query)>;
    FakeWhoisServer(const ListenAddress &address, Responder responder, Finished finished);

    void serve();
    void answer(UniqueFd connection, const Response &response, std::string &received);
    void receive(int fd, std::string &received, bool untilLineFeed) const;
    bool sendAll(int fd, std::string_view bytes) const;
    bool await(int fd, short events, int timeoutMs = -1) const;

    Responder responder_;
    Finished finished_;
    UniqueFd listener_;
    UniqueFd stop_;
    std::uint16_t port_;
    mutable std::mutex mutex_;
    std::vector<std::string> queries_;
    std::vector<UniqueFd> silent_;
    std::thread thread_;
};

} // namespace testsupport
