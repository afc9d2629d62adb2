#include "lookup/rdapbootstrap.h"

#include "lookup/rdaperror.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace lookup {

// The file as the build embeds it (rdapbootstrapdata.cpp, made from rdap/dns.json).
extern const std::string_view builtInBootstrap;

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

// The program asks over HTTPS only: an https base where the service lists one, else its first
// base with the scheme made https (a few registries list only http://, and answer on both).
std::optional<std::string> httpsBase(const nlohmann::json &bases)
{
    std::optional<std::string> chosen;
    for (const auto &base : bases) {
        if (!base.is_string())
            continue;
        std::string url = base.get<std::string>();
        if (lowerCase(url.substr(0, 8)) == "https://") {
            chosen = "https://" + url.substr(8);
            break;
        }
        if (!chosen && lowerCase(url.substr(0, 7)) == "http://")
            chosen = "https://" + url.substr(7);
    }
    if (chosen && !chosen->ends_with('/'))
        chosen->push_back('/');
    return chosen;
}

} // namespace

RdapBootstrap::RdapBootstrap(std::string_view json)
{
    const auto file = nlohmann::json::parse(json, nullptr, false);
    const auto services = file.is_object() ? file.find("services") : file.end();
    if (services == file.end() || !services->is_array())
        throw RdapError("the RDAP bootstrap file holds no list of services");
    for (const auto &service : *services) {
        if (!service.is_array() || service.size() < 2 || !service[0].is_array() ||
            !service[1].is_array())
            continue;
        const auto base = httpsBase(service[1]);
        if (!base)
            continue;
        for (const auto &labels : service[0])
            if (labels.is_string())
                baseByLabels_.emplace(lowerCase(labels.get<std::string>()), *base);
    }
}

const RdapBootstrap &RdapBootstrap::builtIn()
{
    static const RdapBootstrap bootstrap(builtInBootstrap);
    return bootstrap;
}

std::optional<std::string> RdapBootstrap::serviceFor(std::string_view name) const
{
    std::string suffix = lowerCase(std::string(name));
    for (;;) {
        if (const auto found = baseByLabels_.find(suffix); found != baseByLabels_.end())
            return found->second;
        const auto dot = suffix.find('.');
        if (dot == std::string::npos)
            return std::nullopt;
        suffix.erase(0, dot + 1);
    }
}

} // namespace lookup
