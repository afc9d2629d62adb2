/*
 * Finds the first entry in the server list whose host equals `server`, and falls back to
 * Windows1251.
 */
#include "lookup/displaycharset.h"

#include "lookup/servertable.h"

#include <algorithm>

namespace lookup {

std::string_view displayCharset(std::string_view server)
{
    const auto *found = std::ranges::find(servers, server, &Server::host);
    return found == servers.end() ? Windows1251 : found->charset;
}

} // namespace lookup
