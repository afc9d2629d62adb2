#pragma once

#include <string>

namespace lookup {

// What an HTTPS server answered to one GET, whatever its status.
struct HttpsAnswer {
    long status = 0;
    std::string body;
    // The Retry-After header as the server wrote it (seconds or a date), empty when it gave none.
    std::string retryAfter;
};

// Makes one GET of an RDAP resource; throws RdapError when no answer comes (no connection, TLS or
// certificate, a time limit, a body past the bound).
class HttpsGetter {
public:
    virtual ~HttpsGetter() = default;
    virtual HttpsAnswer get(const std::string &url) = 0;
};

} // namespace lookup
