#include "lookup/displaycharset.h"

#include <algorithm>

namespace lookup {
namespace {

struct ServerCharset {
    std::string_view server;
    std::string_view charset;
};

// What a registry's server sends on port 43 when the query does not ask for UTF-8, as this
// program's never do.
constexpr ServerCharset serverCharsets[] = {
    {"whois.apnic.net", latin1},   // APNIC
    {"whois.dns.pt", latin1},      // .pt
    {"whois.fi", latin1},          // .fi
    {"whois.isnic.is", latin1},    // .is
    {"whois.kg", windows1251},     // .kg, as every server not named here
    {"whois.nic.hu", latin1},      // .hu
    {"whois.norid.no", latin1},    // .no, UTF-8 only when asked for
    {"whois.punktum.dk", latin1},  // .dk, UTF-8 only when asked for
    {"whois.registro.br", latin1}, // .br
    {"whois.ripe.net", latin1},    // RIPE NCC
};

} // namespace

std::string_view displayCharset(std::string_view server)
{
    const auto *found = std::find_if(std::begin(serverCharsets), std::end(serverCharsets),
                                     [&](const ServerCharset &s) { return s.server == server; });
    return found == std::end(serverCharsets) ? windows1251 : found->charset;
}

} // namespace lookup
