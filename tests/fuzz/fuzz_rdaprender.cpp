// libFuzzer over the rendering of RDAP answers: whatever the body, the rendering returns lines a
// view can show (valid UTF-8, no control character but the LF between lines) or throws RdapError,
// and never crashes, hangs or trips the sanitizers.
#include "lookup/rdaperror.h"
#include "lookup/rdaprender.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The length of the UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t sequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xc2 && lead < 0xe0 ? 2
                               : lead >= 0xe0 && lead < 0xf0 ? 3
                               : lead >= 0xf0 && lead < 0xf5 ? 4
                                                             : 0;
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
    const bool overlong = (lead == 0xe0 && byte(1) < 0xa0) || (lead == 0xf0 && byte(1) < 0x90);
    const bool surrogate = lead == 0xed && byte(1) >= 0xa0;
    const bool pastUnicode = lead == 0xf4 && byte(1) >= 0x90;
    return overlong || surrogate || pastUnicode ? 0 : length;
}

bool isShowable(std::string_view text)
{
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text[0]);
        if ((c < 0x20 && c != '\n') || c == 0x7f)
            return false;
        const std::size_t length = sequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

void render(long status, const std::uint8_t *data, std::size_t size)
{
    const lookup::HttpsAnswer answer{
        status, std::string(reinterpret_cast<const char *>(data), size), "120"};
    try {
        if (!isShowable(lookup::renderRdap("https://rdap.example/domain/example.app", answer)))
            std::abort();
    } catch (const lookup::RdapError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    render(200, data, size);
    render(400, data, size);
    return 0;
}
