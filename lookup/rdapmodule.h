#pragma once

#include "lookup/rdapservice.h"

#include <memory>
#include <string>

namespace lookup {

// RDAP from the module built beside the program, loaded the first time it is asked for, so that
// nothing of it (libcurl, TLS, IDNA) loads at start. Lives as long as the program's whois client.
class RdapModule : public RdapService {
public:
    // `path` as besideProgram() gives it; `userAgent` names the program and its version.
    RdapModule(std::string path, std::string userAgent);
    ~RdapModule() override;

    // Where the build and the package put the module, found from the running program's folder.
    static std::string besideProgram();

    std::optional<std::string> urlFor(const std::string &address) override;
    std::string answer(const std::string &url) override;

private:
    RdapService &loaded();

    std::string path_;
    std::string userAgent_;
    std::unique_ptr<RdapService> service_;
};

} // namespace lookup

// What the module gives: an RDAP service of its own, owned by the caller.
extern "C" lookup::RdapService *velm_open_rdap(const char *userAgent);
