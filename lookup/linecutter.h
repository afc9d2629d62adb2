#pragma once

#include <string_view>

namespace lookup {

// Calls `line` for every reply line: cut at LF only, CR kept, no line after a final LF.
template <typename LineFn> void forEachReplyLine(std::string_view reply, LineFn &&line)
{
    while (!reply.empty()) {
        const auto lf = reply.find('\n');
        if (lf == std::string_view::npos) {
            line(reply);
            return;
        }
        line(reply.substr(0, lf));
        reply.remove_prefix(lf + 1);
    }
}

// The text before the first LF; the whole reply when there is none.
inline std::string_view firstReplyLine(std::string_view reply)
{
    return reply.substr(0, reply.find('\n'));
}

} // namespace lookup
