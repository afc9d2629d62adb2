// The whois client against a plain blocking connect/send/recv loop, both asking the same loopback
// server for the same reply: the client's time limits and buffering must cost little.
#include "lookup/whoisclient.h"
#include "tests/support/fakewhoisserver.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace {

const std::string query = "example.ru";

std::string replyOfSize(std::size_t size)
{
    std::string reply(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        reply[i] = i % 80 == 79 ? '\n' : static_cast<char>('a' + i % 26);
    return reply;
}

std::string bareExchange(std::uint16_t port)
{
    const testsupport::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("connect");
    const std::string line = query + "\r\n";
    if (::send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size()))
        throw std::runtime_error("send");
    std::string reply;
    char buffer[64 * 1024];
    ssize_t received;
    while ((received = ::recv(fd.get(), buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, static_cast<std::size_t>(received));
    if (received < 0)
        throw std::runtime_error("recv");
    return reply;
}

template <typename Exchange> void measure(benchmark::State &state, Exchange exchange)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    const testsupport::FakeWhoisServer server(testsupport::replyThenClose(replyOfSize(size)));
    for (auto _ : state) {
        const std::string reply = exchange(server.port());
        if (reply.size() != size)
            state.SkipWithError("short reply");
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void clientQuery(benchmark::State &state)
{
    lookup::WhoisClient whois;
    whois.host = "127.0.0.1";
    measure(state, [&](std::uint16_t port) {
        whois.port = port;
        return whois.ask(query);
    });
}

void bareLoop(benchmark::State &state)
{
    measure(state, bareExchange);
}

} // namespace

BENCHMARK(clientQuery)->Arg(1024)->Arg(10 * 1024 * 1024)->UseRealTime();
BENCHMARK(bareLoop)->Arg(1024)->Arg(10 * 1024 * 1024)->UseRealTime();

BENCHMARK_MAIN();
