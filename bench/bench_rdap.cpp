// RDAP beside its anchors: rendering a large answer beside parsing it alone; and a whois query
// through the RDAP fallback, where port 43 replies, beside the bare client: the fallback must cost
// nothing where whois answers.
#include "lookup/asker.h"
#include "lookup/rdapfallback.h"
#include "lookup/rdaprender.h"
#include "lookup/whoisclient.h"
#include "tests/support/fakewhoisserver.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace {

// A domain with `count` contacts, each a full jCard, and as many name servers: far past any real
// registry's answer.
std::string largeAnswer(int count)
{
    // Both arrays start as explicit arrays, so a count of 0 gives empty lists in the answer rather
    // than null.
    nlohmann::json entities = nlohmann::json::array();
    nlohmann::json nameservers = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The nested braces rely on nlohmann's rule that a list becomes an object only when every
        // element is a pair starting with a string. The jCard properties have four elements each,
        // so they stay arrays; the explicit object() is needed because bare braces would give
        // null. Roles alternate: contact 0 is administrative, contact 1 technical.
        entities.push_back({{"objectClassName", "entity"},
                            {"handle", "C" + n},
                            {"roles", {i % 2 ? "technical" : "administrative"}},
                            {"vcardArray",
                             {"vcard",
                              {{"version", nlohmann::json::object(), "text", "4.0"},
                               {"fn", nlohmann::json::object(), "text", "Contact " + n},
                               {"adr",
                                nlohmann::json::object(),
                                "text",
                                {"", "", "Street " + n, "City", "Region", "12345", "Country"}},
                               {"email", nlohmann::json::object(), "text", n + "@example.app"}}}}});
        nameservers.push_back(
            {{"objectClassName", "nameserver"}, {"ldhName", "ns" + n + ".example.app"}});
    }
    const nlohmann::json answer = {{"objectClassName", "domain"},
                                   {"ldhName", "example.app"},
                                   {"entities", entities},
                                   {"nameservers", nameservers}};
    return answer.dump();
}

void renderLargeAnswer(benchmark::State &state)
{
    // Built once before the loop, so generating and dumping the JSON stays out of the timing.
    const lookup::HttpsAnswer answer{200, largeAnswer(int(state.range(0))), {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            lookup::renderRdap("https://pubapi.registry.google/rdap/domain/example.app", answer));
    // Counts body bytes, as the parsing benchmark does, so the two throughput figures compare
    // directly.
    state.SetBytesProcessed(std::int64_t(state.iterations() * answer.body.size()));
}

void parseLargeAnswerAlone(benchmark::State &state)
{
    const std::string body = largeAnswer(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(body));
    state.SetBytesProcessed(std::int64_t(state.iterations() * body.size()));
}

// Never asked: port 43 replies.
class NoRdap : public lookup::RdapService {
public:
    std::optional<std::string> urlFor(const std::string &) override
    {
        // Throws instead of returning an empty optional, which would be a valid result and could
        // hide the unexpected call.
        throw std::logic_error("RDAP asked where port 43 replied");
    }
    std::string answer(const std::string &) override
    {
        throw std::logic_error("RDAP asked where port 43 replied");
    }
};

const std::string Reply(1024, 'a');

// Server, client and loop are the same for both callers, so their figures differ only by what
// `ask` does. The client must take the port of the loopback server before its first query.
template <typename Ask> void measureQuery(benchmark::State &state, Ask ask)
{
    const testsupport::FakeWhoisServer server(testsupport::replyThenClose(Reply));
    lookup::WhoisClient whois;
    whois.port = server.port();
    // Each iteration is a whole exchange. Only the length is compared, 1024 bytes, which keeps the
    // check cheap beside the query.
    for (auto _ : state)
        if (ask(whois, "127.0.0.1", "example.app").size() != Reply.size())
            state.SkipWithError("short reply");
}

void bareClientQuery(benchmark::State &state)
{
    measureQuery(state, [](lookup::WhoisClient &whois, const std::string &host,
                           const std::string &query) { return whois.ask(host, query); });
}

void queryThroughFallback(benchmark::State &state)
{
    NoRdap rdap;
    measureQuery(
        state, [&](lookup::WhoisClient &whois, const std::string &host, const std::string &query) {
            // The fallback is constructed anew for each query, so its set-up cost counts too.
            return lookup::RdapFallback(whois, rdap).ask(host, query);
        });
}

} // namespace

// Both JSON benchmarks need the same argument: 5000 gives 5000 contacts and 5000 name servers.
BENCHMARK(renderLargeAnswer)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(parseLargeAnswerAlone)->Arg(5000)->Unit(benchmark::kMillisecond);
// Wall-clock time, because time spent waiting on the socket would not show up as CPU time.
BENCHMARK(bareClientQuery)->UseRealTime();
BENCHMARK(queryThroughFallback)->UseRealTime();

BENCHMARK_MAIN();
