// An X display reached over a slow link, for the tests: a TCP proxy in front
// of a local X server's socket that holds every byte, each way, for a fixed
// time before passing it on, in order.  The time is set on its input, a line
// "delay MILLISECONDS" at a time, and holds for the bytes read from then on.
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
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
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

struct Connection {
    Way up;   // client to server
    Way down; // server to client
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
                if (std::sscanf(input.c_str(), "delay %d", &ms) == 1 && ms >= 0)
                    delay = std::chrono::milliseconds(ms);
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
                if (n <= 0)
                    way->ended = true;
                else
                    way->held.push_back({now + delay, std::string(buffer, std::size_t(n))});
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
