#pragma once

#include "lookup/asker.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace lookup {

// A whois exchange failed: the message names the step, the host and port, and the system's reason.
class WhoisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One RFC 3912 exchange per query: connect to host:port over IPv4 TCP, send the query and CR LF,
// read until the server closes. Replies are raw bytes, never converted. A name is looked up and
// each of its IPv4 addresses tried in turn until one takes the connection.
class WhoisClient : public Asker {
public:
    std::uint16_t port = 43;
    // When not empty, connected to in place of the host asked, which still names the server in
    // every failure: lets a test run real server names against its own loopback server.
    std::string connectAddress;
    // Our own limits: no server, however slow, silent or talkative, may hold the program for long
    // or fill its memory. queryTimeout bounds the whole query (name lookup, connecting, sending and
    // reading together); inside it resolveTimeout bounds the name lookup, connectTimeout each
    // connection attempt and readTimeout each wait on a connected server (a silence).
    std::chrono::milliseconds queryTimeout{60'000};
    std::chrono::milliseconds resolveTimeout{20'000};
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds readTimeout{30'000};
    // A longer reply fails the query. Real replies are a few kilobytes; this keeps the reply and
    // the view showing it far inside the memory of a small machine.
    std::size_t maxReplySize = 64 * 1024 * 1024;

    // Returns every byte `host` sent; throws WhoisError on any failure, a reset included, and
    // before any lookup or connection when the query holds a CR, LF or NUL.
    std::string ask(const std::string &host, const std::string &query) override;
};

} // namespace lookup
