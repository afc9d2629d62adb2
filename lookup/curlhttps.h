#pragma once

#include "lookup/httpsget.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace lookup {

// RDAP GETs with libcurl's easy interface, which blocks as the whois socket does. HTTPS only, the
// certificate checked against the system's trust store, redirects followed but never to plain
// HTTP, the proxy of the https_proxy and no_proxy variables honoured (libcurl reads them itself).
class CurlHttps : public HttpsGetter {
public:
    explicit CurlHttps(std::string userAgent);

    // The limits of a whois query, for the same reason: no server may hold the program for long or
    // fill its memory. A silence is a wait with no byte moving either way.
    std::chrono::milliseconds totalTimeout{60'000};
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds silenceTimeout{30'000};
    // A registry's answer for one domain is a few kilobytes.
    std::size_t maxBodySize = 16 * 1024 * 1024;
    long maxRedirects = 5;

    HttpsAnswer get(const std::string &url) override;

private:
    std::string userAgent_;
};

} // namespace lookup
