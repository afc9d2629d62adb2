#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lookup {

// IANA's bootstrap of RDAP services for domain names (RFC 9224): which base URL answers for a
// name, by the longest suffix of whole labels the file lists.
class RdapBootstrap {
public:
    // Throws RdapError when the text is not a bootstrap file.
    explicit RdapBootstrap(std::string_view json);

    // The copy built into the program, read the first time it is asked for.
    static const RdapBootstrap &builtIn();

    // The base URL (ending in a slash, always https) of the service for a name in A-labels; nothing
    // when no suffix of it has a service.
    std::optional<std::string> serviceFor(std::string_view name) const;

private:
    std::unordered_map<std::string, std::string> baseByLabels_;
};

} // namespace lookup
