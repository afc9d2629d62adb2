// The entry of the RDAP module, which the program loads on its first fallback to RDAP: libcurl
// and what it links cost a quarter of the program's start when linked into it.
#include "lookup/curlhttps.h"
#include "lookup/rdapmodule.h"
#include "lookup/registryrdap.h"

namespace {

class ModuleRdap : public lookup::RdapService {
public:
    explicit ModuleRdap(const char *userAgent) : https_(userAgent), registry_(https_) {}

    std::optional<std::string> urlFor(const std::string &address) override
    {
        return registry_.urlFor(address);
    }
    std::string answer(const std::string &url) override { return registry_.answer(url); }

private:
    lookup::CurlHttps https_;
    lookup::RegistryRdap registry_;
};

} // namespace

extern "C" lookup::RdapService *velm_open_rdap(const char *userAgent)
{
    return new ModuleRdap(userAgent);
}
