// An X display reached over a slow link, for the tests: a TCP proxy in front
// of a local X server's socket that holds every byte, each way, for a fixed
// time before passing it on, in order.  The time is set on its input, a line
// "delay MILLISECONDS" at a time, and holds for the bytes read from then on.
// A line "report OPCODE" has it write, for each request with that major
// opcode a client sends from then on, a line "OPCODE WORD": the request's
// first field (the window it is about, for most), in hexadecimal.
//
//   kt_delay_proxy SOCKET
//
// Listens on the port of an X display on 127.0.0.1 (6000 + N) and writes N
// on a line once it takes clients; ends when its input ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Held {
    Clock::time_point due;
    std::string bytes;
};

// One way of a connection: read from `from`, written to `to` once due.
struct Way {
    int from = -1;
    int to = -1;
    std::deque<Held> held;
    bool ended = false; // `from` closed: `to` is shut once all is passed on
};

// The requests in a client's bytes, as they come: the connection's setup
// first, then each request by the length it gives.
struct Requests {
    bool setUp = false;
    bool littleEndian = true;
    std::string pending;

    std::uint32_t Number(std::size_t at, std::size_t size) const {
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = std::uint32_t(static_cast<unsigned char>(pending[at + i]));
            n |= littleEndian ? byte << (8 * i) : byte << (8 * (size - 1 - i));
        }
        return n;
    }

    // Writes the reported ones among the requests `bytes` completes.
    void Take(const std::string& bytes, const std::set<int>& reported) {
        pending += bytes;
        for (;;) {
            if (!setUp) {
                if (pending.size() < 12)
                    return;
                littleEndian = pending[0] == 'l';
                const std::size_t size = 12 + (Number(6, 2) + 3) / 4 * 4 + (Number(8, 2) + 3) / 4 * 4;
                if (pending.size() < size)
                    return;
                pending.erase(0, size);
                setUp = true;
                continue;
            }
            if (pending.size() < 8)
                return;
            // A length of 0 is a big request's: the length follows.
            std::size_t size = std::size_t(Number(2, 2)) * 4;
            std::size_t first = 4;
            if (size == 0) {
                size = std::size_t(Number(4, 4)) * 4;
                first = 8;
            }
            if (size < first || pending.size() < size)
                return;
            const int opcode = static_cast<unsigned char>(pending[0]);
            if (reported.count(opcode)) {
                const std::uint32_t word = size >= first + 4 ? Number(first, 4) : 0;
                std::printf("%d %#x\n", opcode, unsigned(word));
                std::fflush(stdout);
            }
            pending.erase(0, size);
        }
    }
};

struct Connection {
    Way up;   // client to server
    Way down; // server to client
    Requests requests;
    bool Done() const { return up.ended && down.ended && up.held.empty() && down.held.empty(); }
};

int ConnectTo(const char* path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Passes on what is due; false when the other end is gone.
bool PassOn(Way& way, Clock::time_point now) {
    while (!way.held.empty() && way.held.front().due <= now) {
        std::string& bytes = way.held.front().bytes;
        const ssize_t n = ::send(way.to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0)
            return false;
        bytes.erase(0, std::size_t(n));
        if (!bytes.empty())
            return true;
        way.held.pop_front();
    }
    if (way.ended && way.held.empty())
        ::shutdown(way.to, SHUT_WR);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    int display = -1;
    for (int n = 100; n < 400 && display < 0; ++n) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(6000 + n));
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            display = n;
    }
    if (display < 0 || ::listen(listener, 8) != 0)
        return 1;
    std::printf("%d\n", display);
    std::fflush(stdout);

    auto delay = std::chrono::milliseconds(0);
    std::set<int> reported;
    std::string input;
    std::vector<std::unique_ptr<Connection>> connections;
    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        Clock::time_point next = Clock::time_point::max();
        for (const auto& c : connections)
            for (const Way* way : {&c->up, &c->down}) {
                if (!way->ended)
                    fds.push_back({way->from, POLLIN, 0});
                if (!way->held.empty() && way->held.front().due < next)
                    next = way->held.front().due;
            }
        int timeout = -1;
        if (next != Clock::time_point::max())
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(
                              std::max(next - Clock::now(), Clock::duration::zero()))
                              .count());
        if (::poll(fds.data(), fds.size(), timeout) < 0)
            return 1;
        const Clock::time_point now = Clock::now();
        char buffer[65536];
        if (fds[1].revents) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (n <= 0)
                return 0;
            input.append(buffer, std::size_t(n));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
                int ms = 0;
                int opcode = 0;
                if (std::sscanf(input.c_str(), "delay %d", &ms) == 1 && ms >= 0)
                    delay = std::chrono::milliseconds(ms);
                else if (std::sscanf(input.c_str(), "report %d", &opcode) == 1)
                    reported.insert(opcode);
            }
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listener, nullptr, nullptr);
            const int server = client >= 0 ? ConnectTo(argv[1]) : -1;
            if (server >= 0) {
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
                auto c = std::make_unique<Connection>();
                c->up.from = c->down.to = client;
                c->down.from = c->up.to = server;
                connections.push_back(std::move(c));
            } else if (client >= 0) {
                ::close(client);
            }
        }
        for (const auto& c : connections)
            for (Way* way : {&c->up, &c->down}) {
                if (way->ended)
                    continue;
                const auto it = std::find_if(fds.begin() + 2, fds.end(),
                                             [&](const pollfd& p) { return p.fd == way->from; });
                if (it == fds.end() || !it->revents)
                    continue;
                const ssize_t n = ::recv(way->from, buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    way->ended = true;
                    continue;
                }
                std::string bytes(buffer, std::size_t(n));
                if (way == &c->up)
                    c->requests.Take(bytes, reported);
                way->held.push_back({now + delay, std::move(bytes)});
            }
        for (auto it = connections.begin(); it != connections.end();) {
            Connection& c = **it;
            const bool open = PassOn(c.up, now) && PassOn(c.down, now);
            if (!open || c.Done()) {
                ::close(c.up.from);
                ::close(c.down.from);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
}
