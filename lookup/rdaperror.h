#pragma once

#include <stdexcept>

namespace lookup {

// An RDAP exchange failed, or its answer is not RDAP: the message names the URL and the reason.
class RdapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace lookup
