#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Reads the reply of the loopback server at `port` to `query` into `reply` by a plain blocking
// connect/send/recv loop: the anchor the whois client and the lookup are measured against.
// `reply` is emptied first and keeps its capacity.
void bareExchange(std::uint16_t port, const std::string &query, std::string &reply);

} // namespace bench
