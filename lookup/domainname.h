#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lookup {

// The address as a domain name of A-labels in lower case (IDNA 2008, with the Unicode mapping
// that browsers apply to what users type), for asking a registry over HTTPS. Nothing when the
// address is no domain name: empty, too long, a label that is not letters, digits and hyphens
// after the conversion, or any byte a URL path would read as more than a name. A final dot
// (the root) is dropped. The address is taken as UTF-8, the program's text on Linux.
std::optional<std::string> domainToALabels(std::string_view address);

} // namespace lookup
