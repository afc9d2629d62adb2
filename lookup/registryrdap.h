#pragma once

#include "lookup/httpsget.h"
#include "lookup/rdapservice.h"

namespace lookup {

// RDAP as the registries serve it: the service from the bootstrap built into the program, the
// address in A-labels, one GET through `https`, the answer rendered as whois lines.
class RegistryRdap : public RdapService {
public:
    explicit RegistryRdap(HttpsGetter &https) : https_(https) {}

    std::optional<std::string> urlFor(const std::string &address) override;
    std::string answer(const std::string &url) override;

private:
    HttpsGetter &https_;
};

} // namespace lookup
