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
// and the same names ending in ".reset" for a reply that is followed by a connection reset.
// With no match the reply is empty.
//
// The log folder gets, for connection NNN (from 001): NNN.in (every byte received) and NNN.out
// (every byte sent), and then one line in "index": "NNN ADDRESS HOST close|reset REPLYFILE".

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const auto ClientTimeout = 10s; // a client that neither sends nor closes is given up on
const auto PieceGap = 20ms;     // between the two pieces of a reply, so the client reads twice

volatile std::sig_atomic_t stopRequested = 0;

struct Options {
    fs::path hosts, replies, log, ready;
    int port = 43;
};

struct Reply {
    std::string bytes;
    bool reset = false;
    std::string file = "-";
};

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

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

int listenOn(const std::string &address, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("socket");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) < 0)
        fail("bind " + address + ":" + std::to_string(port));
    if (listen(fd, 16) < 0)
        fail("listen " + address);
    return fd;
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
    for (const fs::path &base : candidates)
        for (const bool reset : {false, true}) {
            fs::path file = base;
            file += reset ? ".reset" : ".reply";
            if (auto bytes = readFile(file))
                return {*bytes, reset, fs::relative(file, dir).string()};
        }
    return {};
}

// Waits until fd is readable; false when the deadline passed first.
bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Appends what arrives to `received`; stops after a line feed when `untilLineFeed`, at the
// client's close, on an error or at the deadline.
void receive(int fd, std::string &received, bool untilLineFeed)
{
    const auto deadline = std::chrono::steady_clock::now() + ClientTimeout;
    char buffer[4096];
    while (!(untilLineFeed && received.find('\n') != std::string::npos)) {
        if (!waitReadable(fd, deadline))
            return;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

void sendAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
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

void serve(int client, int number, const std::string &address, const std::string &host,
           const Options &o)
{
    std::string received;
    receive(client, received, true);
    const Reply reply = pickReply(o.replies, host, queryOf(received));

    const std::size_t half = reply.bytes.size() / 2;
    sendAll(client, reply.bytes.substr(0, half));
    std::this_thread::sleep_for(PieceGap);
    sendAll(client, reply.bytes.substr(half));
    if (reply.reset) {
        std::this_thread::sleep_for(PieceGap); // the whole reply is on its way; then the reset
        const linger hard{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else {
        shutdown(client, SHUT_WR);
        receive(client, received, false);
    }
    close(client);

    char name[16];
    std::snprintf(name, sizeof name, "%03d", number);
    writeFile(o.log / (std::string(name) + ".in"), received);
    writeFile(o.log / (std::string(name) + ".out"), reply.bytes);
    std::ofstream index(o.log / "index", std::ios::app);
    index << name << ' ' << address << ' ' << host << ' ' << (reply.reset ? "reset" : "close")
          << ' ' << reply.file << std::endl;
}

void run(const Options &o)
{
    const auto names = readHosts(o.hosts);
    std::vector<pollfd> listeners;
    std::vector<std::string> addresses;
    for (const auto &[address, name] : names) {
        listeners.push_back({listenOn(address, o.port), POLLIN, 0});
        addresses.push_back(address);
    }
    fs::create_directories(o.log);
    if (!o.ready.empty()) {
        fs::path temporary = o.ready;
        temporary += ".part";
        writeFile(temporary, "ready\n");
        fs::rename(temporary, o.ready);
    }
    int number = 0;
    while (!stopRequested) {
        const int n = poll(listeners.data(), listeners.size(), 500);
        if (n < 0 && errno != EINTR)
            fail("poll");
        for (std::size_t i = 0; n > 0 && i < listeners.size(); ++i) {
            if (!(listeners[i].revents & POLLIN))
                continue;
            const int client = accept4(listeners[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                serve(client, ++number, addresses[i], names.at(addresses[i]), o);
        }
    }
    for (const pollfd &l : listeners)
        close(l.fd);
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = [](int) { stopRequested = 1; };
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    try {
        run(parseOptions(argc, argv));
    } catch (const std::exception &e) {
        std::cerr << "fakewhoisd: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
