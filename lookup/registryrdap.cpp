/*
 * Turns a domain address into an RDAP query URL, then fetches that URL and renders what comes back
 * as reply text.
 */
#include "lookup/registryrdap.h"

#include "lookup/domainname.h"
#include "lookup/rdapbootstrap.h"
#include "lookup/rdaprender.h"

namespace lookup {

std::optional<std::string> RegistryRdap::urlFor(const std::string &address)
{
    const auto name = domainToALabels(address);
    if (!name)
        return std::nullopt;
    const auto base = RdapBootstrap::builtIn().serviceFor(*name);
    if (!base)
        return std::nullopt;
    // Nothing is inserted before "domain/", so the service's base must already end in a slash.
    return *base + "domain/" + *name;
}

std::string RegistryRdap::answer(const std::string &url)
{
    return renderRdap(url, https_.get(url));
}

} // namespace lookup
