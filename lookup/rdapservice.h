#pragma once

#include <optional>
#include <string>

namespace lookup {

// What the whois fallback needs of RDAP: which URL would answer for an address, and that answer
// as reply text.
class RdapService {
public:
    virtual ~RdapService() = default;
    // Nothing when the address is no domain name or its domain has no RDAP service.
    virtual std::optional<std::string> urlFor(const std::string &address) = 0;
    // The answer's lines joined by LF, as UTF-8; throws RdapError when the exchange fails.
    virtual std::string answer(const std::string &url) = 0;
};

} // namespace lookup
