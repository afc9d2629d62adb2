#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The fuzzer's bytes read as the choices of a run: each read takes the next byte, or 0 once they
// are used up, so that every input is a whole run.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool more() const { return at_ < size_; }
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned number(unsigned below) { return below == 0 ? 0 : (byte() << 8 | byte()) % below; }
    // A line of a reply: Latin, Cyrillic in UTF-8 or in a one-byte charset, control characters,
    // bytes that are no UTF-8, empty, or long.
    std::string line()
    {
        static const char *const pieces[] = {"a",
                                             "word ",
                                             "д",
                                             "ПРИВЕТ ",
                                             "\xe4",
                                             "\r",
                                             "\t",
                                             "\x1b$B",
                                             "\xff",
                                             " ",
                                             "-",
                                             ".",
                                             "\xf0\x9f\x91\x8d",
                                             "\xe0\xa4\xa8",
                                             "\xd9\x85",
                                             "\n"};
        std::string line;
        const unsigned kind = byte() % 16;
        if (kind == 0)
            return line;
        const std::size_t length = kind == 15 ? 60'000 + number(20'000) : number(300);
        const std::string piece = pieces[byte() % 16];
        const std::string other = pieces[byte() % 16];
        for (std::size_t i = 0; line.size() < length; ++i)
            line += i % 7 == 6 ? other : piece;
        return line;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};
