#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// Owns one file descriptor and closes it.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    ~UniqueFd();

    int get() const { return fd_; }
    int release();

private:
    int fd_;
};

// A TCP socket bound to 127.0.0.1 on a port the system picks; connecting to it is refused until it
// listens.
UniqueFd bindLoopback();
UniqueFd listenOnLoopback(int backlog);
// A TCP socket listening on `ip` (IPv4) and `port`, 0 for one the system picks.
UniqueFd listenOn(const std::string &ip, std::uint16_t port, int backlog);
std::uint16_t localPort(int fd);

} // namespace testsupport
