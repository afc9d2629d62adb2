#pragma once

#include "lookup/asker.h"
#include "lookup/rdapservice.h"

#include <map>
#include <string>

namespace lookup {

// Asks whois, and where port 43 fails (no name, no socket, refused, unreachable, a time limit, a
// reset) asks the registry over RDAP instead, when the address's domain has a service: since 2025
// generic-domain registries need not run whois. A reply from port 43 stands as it is, and no RDAP
// is asked. Made for one run: within it each URL is asked once and its answer given again.
class RdapFallback : public Asker {
public:
    RdapFallback(Asker &whois, RdapService &rdap) : whois_(whois), rdap_(rdap) {}

    std::string ask(const std::string &host, const std::string &query) override;

private:
    Asker &whois_;
    RdapService &rdap_;
    std::map<std::string, std::string> answers_;
};

} // namespace lookup
