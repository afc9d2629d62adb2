#pragma once

#include "lookup/serverlisttext.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace lookup {

// One server of the server list.
struct Server {
    std::string_view host;
    // Its reply lines show in this charset (an IANA name) where they are not valid UTF-8.
    std::string_view charset;
    bool selectedAtStart = false;
};

namespace serverlist {

// The order of the list: letter case disregarded, and a hyphen inside a name as if it were not
// there.
constexpr bool sortsBefore(std::string_view a, std::string_view b)
{
    auto key = [](std::string_view name) {
        std::vector<char> folded;
        for (const char c : name)
            if (c != '-')
                folded.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        return folded;
    };
    const auto keyA = key(a);
    const auto keyB = key(b);
    return std::lexicographical_compare(keyA.begin(), keyA.end(), keyB.begin(), keyB.end());
}

constexpr std::vector<std::string_view> wordsOf(std::string_view line)
{
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    constexpr std::string_view blanks = " \t\r";
    for (auto start = line.find_first_not_of(blanks); start != std::string_view::npos;
         start = line.find_first_not_of(blanks, start)) {
        const auto end = std::min(line.find_first_of(blanks, start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end;
    }
    return words;
}

constexpr Server serverOf(const std::vector<std::string_view> &words)
{
    if (words.size() < 2 || words.size() > 3)
        throw std::invalid_argument("a server line holds a host name, a charset and a mark");
    if (words.size() == 3 && words[2] != "selected")
        throw std::invalid_argument("the only mark of a server is \"selected\"");
    return {words[0], words[1], words.size() == 3};
}

} // namespace serverlist

// The servers of a server list's text (lookup/servers.txt), in its order: one a line, the host
// name, the charset and "selected" on one of them; "#" begins a comment. Throws
// std::invalid_argument when the lines are out of order or not exactly one is selected; for the
// shipped list that stops the build.
constexpr std::vector<Server> parseServerList(std::string_view text)
{
    std::vector<Server> servers;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        const auto words = serverlist::wordsOf(text.substr(start, end - start));
        start = end + 1;
        if (words.empty())
            continue;
        const Server server = serverlist::serverOf(words);
        if (!servers.empty() && !serverlist::sortsBefore(servers.back().host, server.host))
            throw std::invalid_argument("the server list is out of order");
        servers.push_back(server);
    }
    if (std::count_if(servers.begin(), servers.end(),
                      [](const Server &s) { return s.selectedAtStart; }) != 1)
        throw std::invalid_argument("exactly one server of the list is selected at start");
    return servers;
}

// The shipped list, read when the program is built.
inline constexpr std::size_t ServerCount = parseServerList(serverListText).size();
inline constexpr std::array<Server, ServerCount> servers = [] {
    std::array<Server, ServerCount> table;
    std::ranges::copy(parseServerList(serverListText), table.begin());
    return table;
}();

// The server selected at start: chosen by its name, so a server added anywhere leaves it as it is.
constexpr std::string_view selectedAtStart(std::span<const Server> list)
{
    return std::ranges::find_if(list, &Server::selectedAtStart)->host;
}

} // namespace lookup
