#include "lookup/rdapfallback.h"

#include "lookup/whoisclient.h"

namespace lookup {

// A query refused before sending (it holds a CR, LF or NUL) fails as whois does: such a query is
// no domain name, so it has no URL.
std::string RdapFallback::ask(const std::string &host, const std::string &query)
{
    try {
        return whois_.ask(host, query);
    } catch (const WhoisError &) {
        const auto url = rdap_.urlFor(query);
        if (!url)
            throw;
        auto known = answers_.find(*url);
        if (known == answers_.end())
            known = answers_.emplace(*url, rdap_.answer(*url)).first;
        return known->second;
    }
}

} // namespace lookup
