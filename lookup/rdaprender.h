#pragma once

#include "lookup/httpsget.h"

#include <string>
#include <string_view>

namespace lookup {

// An RDAP answer (RFC 9083) as the lines of a generic-domain whois reply, joined by LF, valid
// UTF-8: first "% RDAP <url>", then the domain's fields under the labels and in the order whois
// users know, then the notices as "%" lines. A 404 or 429 answer is a "%" line saying so, another
// error status its RDAP error body. Throws RdapError when the body is not RDAP JSON.
std::string renderRdap(std::string_view url, const HttpsAnswer &answer);

} // namespace lookup
