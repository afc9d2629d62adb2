#pragma once

#include <chrono>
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
// read until the server closes. Replies are raw bytes, never converted.
class WhoisClient {
public:
    std::string host = "whois.internic.net";
    std::uint16_t port = 43;
    // When not empty, connected to in place of `host`, which still names the server in every
    // failure: lets a test run real server names against its own loopback server.
    std::string connectAddress;
    // Our own limits: a server that accepts and then never answers must not hang the program.
    // readTimeout bounds each wait on a connected server (a silence), not the whole reply.
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds readTimeout{30'000};

    // Returns every byte the server sent; throws WhoisError on any failure, a reset included.
    std::string ask(const std::string &query);
};

} // namespace lookup
