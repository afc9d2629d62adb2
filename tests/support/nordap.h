#pragma once

#include "lookup/rdapservice.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace testsupport {

// RDAP for tests that ask whois alone: no domain has a service, so a failed whois query stays
// failed and nothing is asked over HTTPS.
class NoRdap : public lookup::RdapService {
public:
    std::optional<std::string> urlFor(const std::string &) override { return std::nullopt; }
    std::string answer(const std::string &url) override
    {
        throw std::logic_error("RDAP asked for " + url + " with no service");
    }
};

} // namespace testsupport
