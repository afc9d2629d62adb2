#pragma once

#include <string_view>

namespace lookup {

// The charset reply lines are shown in when they are not valid UTF-8 and the server list names
// none, by its IANA name.
inline constexpr std::string_view Windows1251 = "windows-1251";

// The charset `server` answers in when its lines are not UTF-8: the one the server list gives it,
// Windows-1251 (the program's default, for the Cyrillic registries) for a server not on the list.
// Only for showing a reply: its bytes are never converted.
std::string_view displayCharset(std::string_view server);

} // namespace lookup
