#pragma once

#include "tests/support/loopback.h"

#include <chrono>
#include <cstdint>

namespace testsupport {

// A port on 127.0.0.1 whose listen queue is full and never drained: the kernel drops new SYNs, so a
// connect there neither succeeds nor fails until the caller's own limit. The constructor checks
// that this kernel behaves so and throws otherwise.
class FullBacklogListener {
public:
    FullBacklogListener();

    std::uint16_t port() const { return port_; }
    // Whether a plain connect attempt completes, one way or the other, within `limit`.
    bool connectCompletesWithin(std::chrono::milliseconds limit) const;

private:
    UniqueFd listener_;
    UniqueFd queued_;
    std::uint16_t port_;
};

} // namespace testsupport
