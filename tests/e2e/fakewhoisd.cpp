// A scripted whois server for the end-to-end test, run inside the test's own network namespace.
//
//   fakewhoisd --hosts FILE --replies DIR --log DIR [--port N] [--ready FILE]
//
// It listens on port N (43) of every address of the hosts file, which must all be loopback
// addresses, so the address a connection arrives at tells which server name the client asked for.
// For each connection it reads the query up to its line feed, picks a reply from the replies
// folder, sends it in two pieces, and then either closes in the orderly way (and keeps reading
// until the client closes, so every byte the client sent is recorded) or resets the connection.
//
// Reply files, first match wins, QUERY being the query without its line end:
//   DIR/HOST/QUERY.reply  DIR/HOST/_.reply  DIR/_/QUERY.reply  DIR/_/_.reply
// and the same names ending in ".reset" for a reply that is followed by a connection reset, or in
// ".slow" for a reply that comes only after a pause of SlowPause. With no match the reply is empty.
//
// The log folder gets, for connection NNN (from 001): NNN.in (every byte received) and NNN.out
// (every byte sent), and then one line in "index": "NNN ADDRESS HOST close|reset REPLYFILE".

#include "tests/support/fakewhoisserver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::FakeWhoisServer;
using testsupport::Response;

namespace {

const auto PieceGap = 20ms; // between the two pieces of a reply, so the client reads twice
const auto SlowPause = 4s;  // before a slow reply

struct Options {
    fs::path hosts, replies, log, ready;
    int port = 43;
};

struct Reply {
    enum class Kind { Reply, Reset, Slow };
    std::string bytes;
    Kind kind = Kind::Reply;
    std::string file = "-";
};

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--hosts")
            o.hosts = value;
        else if (key == "--replies")
            o.replies = value;
        else if (key == "--log")
            o.log = value;
        else if (key == "--ready")
            o.ready = value;
        else if (key == "--port")
            o.port = std::stoi(value);
        else
            throw std::runtime_error("unknown option " + key);
    }
    if (o.hosts.empty() || o.replies.empty() || o.log.empty())
        throw std::runtime_error("usage: fakewhoisd --hosts FILE --replies DIR --log DIR "
                                 "[--port N] [--ready FILE]");
    return o;
}

// Address -> first host name given for it in the hosts file.
std::map<std::string, std::string> readHosts(const fs::path &file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::map<std::string, std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string address, name;
        if (!(words >> address >> name))
            continue;
        in_addr parsed{};
        if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
            continue; // IPv6 lines are not ours to serve
        if ((ntohl(parsed.s_addr) >> 24) != 127)
            throw std::runtime_error("refusing to listen on non-loopback address " + address);
        names.emplace(address, name);
    }
    if (names.empty())
        throw std::runtime_error("no IPv4 addresses in " + file.string());
    return names;
}

std::optional<std::string> readFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool usableAsFileName(const std::string &query)
{
    if (query.empty() || query == "." || query == ".." || query.size() > 200)
        return false;
    for (unsigned char c : query)
        if (c < 0x20 || c == '/' || c == 0x7f)
            return false;
    return true;
}

Reply pickReply(const fs::path &dir, const std::string &host, const std::string &query)
{
    const bool named = usableAsFileName(query);
    std::vector<fs::path> candidates;
    for (const std::string &h : {host, std::string("_")}) {
        if (named)
            candidates.push_back(dir / h / query);
        candidates.push_back(dir / h / "_");
    }
    const std::pair<const char *, Reply::Kind> kinds[] = {{".reply", Reply::Kind::Reply},
                                                          {".reset", Reply::Kind::Reset},
                                                          {".slow", Reply::Kind::Slow}};
    for (const fs::path &base : candidates)
        for (const auto &[extension, kind] : kinds) {
            fs::path file = base;
            file += extension;
            if (auto bytes = readFile(file))
                return {*bytes, kind, fs::relative(file, dir).string()};
        }
    return {};
}

std::string queryOf(const std::string &received)
{
    std::string q = received.substr(0, received.find('\n'));
    if (!q.empty() && q.back() == '\r')
        q.pop_back();
    return q;
}

void writeFile(const fs::path &file, const std::string &bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every connection of every address is numbered and logged in the order it ends.
class Log {
public:
    explicit Log(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }

    void write(const std::string &address, const std::string &host, const std::string &received,
               const Response &response, const std::string &replyFile)
    {
        const std::lock_guard lock(mutex_);
        char name[16];
        std::snprintf(name, sizeof name, "%03d", ++count_);
        writeFile(dir_ / (std::string(name) + ".in"), received);
        writeFile(dir_ / (std::string(name) + ".out"), response.reply);
        std::ofstream index(dir_ / "index", std::ios::app);
        index << name << ' ' << address << ' ' << host << ' '
              << (response.end == Response::End::Reset ? "reset" : "close") << ' ' << replyFile
              << std::endl;
    }

private:
    fs::path dir_;
    std::mutex mutex_;
    int count_ = 0;
};

// The server of one address of the hosts file. Each server serves one connection at a time, so
// the reply file of the connection being answered can be kept for its log line.
std::unique_ptr<FakeWhoisServer> serverFor(const std::string &address, const std::string &host,
                                           const Options &o, Log &log)
{
    auto replyFile = std::make_shared<std::string>();
    auto script = [&o, host, replyFile](int, const std::string &query) {
        const Reply reply = pickReply(o.replies, host, queryOf(query));
        *replyFile = reply.file;
        if (reply.kind == Reply::Kind::Slow)
            std::this_thread::sleep_for(SlowPause);
        return Response{.reply = reply.bytes,
                        .end = reply.kind == Reply::Kind::Reset ? Response::End::Reset
                                                                : Response::End::Close,
                        .pieceSize = std::max<std::size_t>(1, (reply.bytes.size() + 1) / 2),
                        .gap = PieceGap};
    };
    auto finished = [&log, address, host, replyFile](const std::string &received,
                                                     const Response &response) {
        log.write(address, host, received, response, *replyFile);
    };
    return std::make_unique<FakeWhoisServer>(
        script, testsupport::ListenAddress{address, static_cast<std::uint16_t>(o.port)}, finished);
}

void run(const Options &o)
{
    Log log(o.log);
    std::vector<std::unique_ptr<FakeWhoisServer>> servers;
    for (const auto &[address, host] : readHosts(o.hosts))
        servers.push_back(serverFor(address, host, o, log));
    if (!o.ready.empty()) {
        fs::path temporary = o.ready;
        temporary += ".part";
        writeFile(temporary, "ready\n");
        fs::rename(temporary, o.ready);
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    int signal = 0;
    sigwait(&stop, &signal);
}

} // namespace

int main(int argc, char **argv)
{
    // Blocked before any server thread starts, so that only sigwait() takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    try {
        run(parseOptions(argc, argv));
    } catch (const std::exception &e) {
        std::cerr << "fakewhoisd: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
