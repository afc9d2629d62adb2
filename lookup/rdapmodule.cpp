#include "lookup/rdapmodule.h"

#include "lookup/rdaperror.h"

#include <filesystem>
#include <utility>

#include <dlfcn.h>

namespace lookup {

RdapModule::RdapModule(std::string path, std::string userAgent)
    : path_(std::move(path)), userAgent_(std::move(userAgent))
{
}

RdapModule::~RdapModule() = default;

std::string RdapModule::besideProgram()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / VELM_RDAP_MODULE_FROM_PROGRAM).string();
}

std::optional<std::string> RdapModule::urlFor(const std::string &address)
{
    return loaded().urlFor(address);
}

std::string RdapModule::answer(const std::string &url)
{
    return loaded().answer(url);
}

// The module stays loaded once it is: libcurl and OpenSSL keep state of their own for the whole
// process and are not made to be unloaded.
RdapService &RdapModule::loaded()
{
    if (service_)
        return *service_;
    void *module = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr)
        throw RdapError(std::string("cannot load the RDAP module: ") + ::dlerror());
    const auto open =
        reinterpret_cast<decltype(&velm_open_rdap)>(::dlsym(module, "velm_open_rdap"));
    if (open == nullptr)
        throw RdapError("the RDAP module " + path_ + " has no entry");
    service_.reset(open(userAgent_.c_str()));
    return *service_;
}

} // namespace lookup
