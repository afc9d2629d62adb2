// The whois client against a plain blocking connect/send/recv loop, both asking the same loopback
// server for the same reply: the client's time limits and buffering must cost little.
#include "bench/bareclient.h"
#include "lookup/whoisclient.h"
#include "tests/support/fakewhoisserver.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string Query = "example.ru";

// Byte i is a line feed where i % 80 is 79, so lines are 79 letters long; 1024 bytes make 12 full
// lines and 64 letters with no line feed after them.
std::string replyOfSize(std::size_t size)
{
    std::string reply(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        reply[i] = i % 80 == 79 ? '\n' : static_cast<char>('a' + i % 26);
    return reply;
}

template <typename Exchange> void measure(benchmark::State &state, Exchange exchange)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    // Made before the timed loop, so building the reply and starting the server are not measured.
    const testsupport::FakeWhoisServer server(testsupport::replyThenClose(replyOfSize(size)));
    for (auto _ : state) {
        const std::string reply = exchange(server.port());
        // Only the length is compared, so a reply cut short cannot pass for a fast one.
        if (reply.size() != size)
            state.SkipWithError("short reply");
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void clientQuery(benchmark::State &state)
{
    // One client serves all iterations; its port is set inside the lambda because measure() starts
    // the server.
    lookup::WhoisClient whois;
    measure(state, [&](std::uint16_t port) {
        whois.port = port;
        return whois.ask("127.0.0.1", Query);
    });
}

void bareLoop(benchmark::State &state)
{
    measure(state, [](std::uint16_t port) {
        std::string reply;
        bench::bareExchange(port, Query, reply);
        return reply;
    });
}

} // namespace

// Wall time, since an exchange mostly waits on the socket, which CPU time would miss.
BENCHMARK(clientQuery)->Arg(1024)->Arg(10 * 1024 * 1024)->UseRealTime();
BENCHMARK(bareLoop)->Arg(1024)->Arg(10 * 1024 * 1024)->UseRealTime();

BENCHMARK_MAIN();
