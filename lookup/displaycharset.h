#pragma once

#include <string_view>

namespace lookup {

// The charsets reply lines are shown in when they are not valid UTF-8, by their IANA names.
inline constexpr std::string_view latin1 = "ISO-8859-1";
inline constexpr std::string_view windows1251 = "windows-1251";

// The charset `server` answers in when its lines are not UTF-8: ISO-8859-1 for the registries
// known to answer in it, Windows-1251 (the program's default, for the Cyrillic registries) for
// every other. Only for showing a reply: its bytes are never converted.
std::string_view displayCharset(std::string_view server);

} // namespace lookup
