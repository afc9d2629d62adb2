/*
 * Makes one blocking HTTPS GET per call on a fresh libcurl handle, and turns a failed setup or
 * transfer into an RdapError. The callbacks reach the call's state through one Transfer: they
 * gather the body, note when bytes came, and stop the transfer when the body is too long or the
 * server falls silent. libcurl then reports only that a callback stopped it, so the flags left in
 * the Transfer supply the real reason. An HTTP error status is no failure here: it goes back to
 * the caller with its body.
 */
#include "lookup/curlhttps.h"

#include "lookup/rdaperror.h"

#include <memory>
#include <optional>
#include <utility>

#include <curl/curl.h>

namespace lookup {
namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global state is made once, before the first handle, and kept to the end.
void initialiseCurlOnce()
{
    // A function-local static is set once even when threads race. The code is kept, so after a
    // failed start every later call throws too.
    static const CURLcode initialised = ::curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw RdapError(std::string("cannot start libcurl: ") + ::curl_easy_strerror(initialised));
}

// What the callbacks of one transfer share with it.
struct Transfer {
    std::string body;
    // The body never grows past this; takeBody() relies on that when it subtracts.
    std::size_t bound;
    bool pastBound = false;
    std::chrono::milliseconds silenceTimeout;
    // The last time a byte came, from the moment the connection is ready; nothing before.
    std::optional<Clock::time_point> lastActivity;
    bool silent = false;
    // Borrowed from get(), for watchSilence(), which libcurl does not hand the handle.
    CURL *handle;
};

// Any return value other than `bytes` makes libcurl end the transfer.
std::size_t takeBody(char *data, std::size_t size, std::size_t count, void *user)
{
    auto &transfer = *static_cast<Transfer *>(user);
    const std::size_t bytes = size * count;
    transfer.lastActivity = Clock::now();
    // Compares with the room left, since a sum could overflow. With a bound of 16777216 and
    // 16777000 bytes held, 216 more fit, while a piece of 300 is refused whole.
    if (bytes > transfer.bound - transfer.body.size()) {
        transfer.pastBound = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

// Headers count only as a sign of life. The full size must be returned, or libcurl would take it
// for an error.
std::size_t takeHeader(char *, std::size_t size, std::size_t count, void *user)
{
    static_cast<Transfer *>(user)->lastActivity = Clock::now();
    return size * count;
}

// Called at least once a second while the transfer runs: ends it after a silence. The connection
// phase has its own limit, so the silence is counted from when the request can be sent.
int watchSilence(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto &transfer = *static_cast<Transfer *>(user);
    const auto now = Clock::now();
    // The first call that finds the connection ready starts the clock. After a redirect the clock
    // is already running, so connecting to the next server counts as silence.
    if (!transfer.lastActivity) {
        curl_off_t ready = 0;
        if (::curl_easy_getinfo(transfer.handle, CURLINFO_PRETRANSFER_TIME_T, &ready) == CURLE_OK &&
            ready > 0)
            transfer.lastActivity = now;
        return 0;
    }
    // With 30000 ms and the last byte at 12 s, a call at 41.5 s lets the transfer go on and one at
    // 42.5 s ends it.
    transfer.silent = now - *transfer.lastActivity >= transfer.silenceTimeout;
    return transfer.silent ? 1 : 0;
}

using Handle = std::unique_ptr<CURL, decltype(&::curl_easy_cleanup)>;

struct Options {
    const std::string &userAgent;
    const CurlHttps &limits;
};

// curl_easy_setopt() is variadic and converts nothing, so `Value` must be exactly the type the
// option expects: hence 1L, long() and curl_off_t() in the calls.
template <typename Value> void set(CURL *handle, CURLoption option, Value value)
{
    if (const CURLcode code = ::curl_easy_setopt(handle, option, value); code != CURLE_OK)
        throw RdapError(std::string("cannot set up an HTTPS request: ") +
                        ::curl_easy_strerror(code));
}

// libcurl copies the URL and the user agent but keeps the pointers to `transfer`, `headers` and
// `errorText`, which must outlive the transfer. CURLOPT_MAXFILESIZE_LARGE can refuse an answer by
// its declared length, while takeBody() counts what arrives. Without CURLOPT_NOPROGRESS at 0,
// watchSilence() would not be called.
void setUp(CURL *handle, const std::string &url, const Options &options, Transfer &transfer,
           curl_slist *headers, char *errorText)
{
    set(handle, CURLOPT_ERRORBUFFER, errorText);
    set(handle, CURLOPT_URL, url.c_str());
    set(handle, CURLOPT_PROTOCOLS_STR, "https");
    set(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(handle, CURLOPT_FOLLOWLOCATION, 1L);
    set(handle, CURLOPT_MAXREDIRS, options.limits.maxRedirects);
    set(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    set(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    set(handle, CURLOPT_NOSIGNAL, 1L);
    set(handle, CURLOPT_USERAGENT, options.userAgent.c_str());
    set(handle, CURLOPT_HTTPHEADER, headers);
    // Registries compress large answers; the bound holds for what they unpack to.
    set(handle, CURLOPT_ACCEPT_ENCODING, "");
    set(handle, CURLOPT_CONNECTTIMEOUT_MS, long(options.limits.connectTimeout.count()));
    set(handle, CURLOPT_TIMEOUT_MS, long(options.limits.totalTimeout.count()));
    set(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.limits.maxBodySize));
    set(handle, CURLOPT_WRITEFUNCTION, takeBody);
    set(handle, CURLOPT_WRITEDATA, &transfer);
    set(handle, CURLOPT_HEADERFUNCTION, takeHeader);
    set(handle, CURLOPT_HEADERDATA, &transfer);
    set(handle, CURLOPT_XFERINFOFUNCTION, watchSilence);
    set(handle, CURLOPT_XFERINFODATA, &transfer);
    set(handle, CURLOPT_NOPROGRESS, 0L);
}

// The flags are tested before libcurl's own text, which for a stop by a callback would name only
// the callback.
std::string reasonOf(CURLcode code, const Transfer &transfer, const char *errorText,
                     const CurlHttps &limits)
{
    if (transfer.pastBound || code == CURLE_FILESIZE_EXCEEDED)
        return "the answer is longer than " + std::to_string(limits.maxBodySize) + " bytes";
    if (transfer.silent)
        return "no data for " + std::to_string(limits.silenceTimeout.count()) + " ms";
    return errorText[0] != '\0' ? errorText : ::curl_easy_strerror(code);
}

// Index 0 is the first such header, and request -1 the last one made, so after redirects the final
// answer counts. Empty when the header is absent.
std::string retryAfterOf(CURL *handle)
{
    curl_header *header = nullptr;
    if (::curl_easy_header(handle, "Retry-After", 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return {};
    // The text belongs to the handle; the returned string is a copy that outlives it.
    return header->value;
}

} // namespace

CurlHttps::CurlHttps(std::string userAgent) : userAgent_(std::move(userAgent)) {}

// Reads the limits afresh, so a changed one holds from the next call.
HttpsAnswer CurlHttps::get(const std::string &url)
{
    initialiseCurlOnce();
    const Handle handle(::curl_easy_init(), &::curl_easy_cleanup);
    const std::unique_ptr<curl_slist, decltype(&::curl_slist_free_all)> headers(
        ::curl_slist_append(nullptr, "Accept: application/rdap+json"), &::curl_slist_free_all);
    if (!handle || !headers)
        throw RdapError("cannot set up an HTTPS request for " + url);
    Transfer transfer{{}, maxBodySize, false, silenceTimeout, std::nullopt, false, handle.get()};
    // Zeroed so that reasonOf() can tell whether libcurl wrote a message.
    char errorText[CURL_ERROR_SIZE] = {};
    setUp(handle.get(), url, {userAgent_, *this}, transfer, headers.get(), errorText);
    // Blocks until the transfer ends, by default for 60 seconds at most.
    if (const CURLcode code = ::curl_easy_perform(handle.get()); code != CURLE_OK)
        throw RdapError("RDAP query " + url +
                        " failed: " + reasonOf(code, transfer, errorText, *this));
    HttpsAnswer answer;
    ::curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(transfer.body);
    answer.retryAfter = retryAfterOf(handle.get());
    return answer;
}

} // namespace lookup
