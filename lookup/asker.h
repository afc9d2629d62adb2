#pragma once

#include <string>

namespace lookup {

// Asks one server one query and returns every byte of its answer; throws on any failure of the
// exchange. The lookup runs ask through this, so that what answers can be chosen per run.
class Asker {
public:
    virtual ~Asker() = default;
    virtual std::string ask(const std::string &host, const std::string &query) = 0;
};

} // namespace lookup
