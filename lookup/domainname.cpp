#include "lookup/domainname.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <idn2.h>

namespace lookup {
namespace {

constexpr std::size_t LongestName = 253;
constexpr std::size_t LongestLabel = 63;

bool isLetterDigitHyphen(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// RFC 1035's preferred name syntax, which is what every A-label form satisfies.
bool isHostName(std::string_view name)
{
    if (name.empty() || name.size() > LongestName)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(name.find('.', start), name.size());
        const std::string_view label = name.substr(start, end - start);
        if (label.empty() || label.size() > LongestLabel || label.front() == '-' ||
            label.back() == '-' || !std::all_of(label.begin(), label.end(), isLetterDigitHyphen))
            return false;
        if (end == name.size())
            return true;
        start = end + 1;
    }
}

} // namespace

std::optional<std::string> domainToALabels(std::string_view address)
{
    if (address.ends_with('.'))
        address.remove_suffix(1);
    // libidn2 reads a C string: a NUL inside would cut the name short unseen.
    if (address.empty() || address.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string input(address);
    char *converted = nullptr;
    if (::idn2_lookup_u8(reinterpret_cast<const uint8_t *>(input.c_str()),
                         reinterpret_cast<uint8_t **>(&converted),
                         IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK)
        return std::nullopt;
    const std::unique_ptr<char, decltype(&::idn2_free)> owned(converted, &::idn2_free);
    // The Unicode mapping has made capitals small, ASCII ones too.
    std::string name(converted);
    if (!isHostName(name))
        return std::nullopt;
    return name;
}

} // namespace lookup
