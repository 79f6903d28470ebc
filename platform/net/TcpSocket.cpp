/*
 * Implements the blocking TCP client on one descriptor kept in m_fd. Open creates the descriptor,
 * and the time-out setters attach SO_SNDTIMEO and SO_RCVTIMEO so later blocking calls are bounded.
 * Connect, Send and Receive each bracket their wait with Arm and Disarm, letting a Wakeup shut the
 * socket down mid-wait. Failures store errno in m_lastError through Fail.
 */
#include "platform/net/TcpSocket.h"

#include "platform/sys/Wakeup.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

TcpSocket::~TcpSocket() {
    Close();
}

// Must run straight after the failing system call, before anything else can change errno. It
// returns false so callers can write `return Fail();`.
bool TcpSocket::Fail() {
    m_lastError = errno;
    return false;
}

bool TcpSocket::Arm(Wakeup* stop, std::uint64_t& interrupt) {
    interrupt = 0;
    if (!stop)
        return true;
    // The descriptor is captured by value, so the interrupt never reads m_fd, which Close may set
    // to -1 in the meantime.
    const int fd = m_fd;
    // A shut-down socket ends a blocked connect, send or receive at once.
    // Disarm waits for a running interrupt, so the descriptor cannot be
    // closed and reused under it.
    interrupt = stop->SetInterrupt([fd] { shutdown(fd, SHUT_RDWR); });
    if (!interrupt) {
        m_lastError = ECANCELED;
        return false;
    }
    return true;
}

bool TcpSocket::Disarm(Wakeup* stop, std::uint64_t interrupt) {
    if (!stop)
        return true;
    stop->ClearInterrupt(interrupt);
    // Woken is checked only after the interrupt is cleared, so a stop that arrives at any point up
    // to here fails the call with ECANCELED, even when the socket operation itself succeeded.
    if (!stop->Woken())
        return true;
    m_lastError = ECANCELED;
    return false;
}

bool TcpSocket::Open() {
    // Closing first means opening again never leaks the previous descriptor. SOCK_CLOEXEC keeps
    // the socket out of child processes.
    Close();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return Fail();
    m_fd = fd;
    return true;
}

bool TcpSocket::SetTimeout(int option, int ms) {
    // Splits the milliseconds into seconds and microseconds: 2500 ms gives {2, 500000}. A value of
    // 0 gives a zero timeval, which for these options means no time-out.
    const timeval tv{ms / 1000, (ms % 1000) * 1000};
    if (setsockopt(m_fd, SOL_SOCKET, option, &tv, sizeof tv) != 0)
        return Fail();
    return true;
}

bool TcpSocket::SetSendTimeout(int ms) {
    return SetTimeout(SO_SNDTIMEO, ms);
}

bool TcpSocket::SetReceiveTimeout(int ms) {
    return SetTimeout(SO_RCVTIMEO, ms);
}

bool TcpSocket::Connect(const std::string& address, std::uint16_t port, int timeoutMs, Wakeup* stop) {
    const int fd = m_fd;
    if (fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // Only a literal dotted IPv4 address is accepted, because inet_pton resolves no names.
    // Anything else fails with EINVAL.
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        m_lastError = EINVAL;
        return false;
    }
    // Connect without blocking so the wait has a limit, then go back to
    // blocking calls bounded by the socket's time-outs.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return Fail();
    std::uint64_t interrupt = 0;
    if (!Arm(stop, interrupt)) {
        // The original flags are restored on this early exit too, so the socket is never left
        // non-blocking.
        fcntl(fd, F_SETFL, flags);
        return false;
    }
    int error = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            int ready;
            do
                ready = poll(&waiting, 1, timeoutMs);
            while (ready < 0 && errno == EINTR);
            socklen_t length = sizeof error;
            // A poll that returns 0 means the wait ran out. Otherwise the outcome of the connect
            // is read from SO_ERROR, where 0 means connected.
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0)
                error = errno;
            else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    // Blocking mode is restored before Disarm on every path, so later sends and receives block,
    // bounded by the socket time-outs.
    fcntl(fd, F_SETFL, flags);
    if (!Disarm(stop, interrupt))
        return false;
    // Unlike the other calls, Connect also writes m_lastError on success, resetting it to 0.
    m_lastError = error;
    return error == 0;
}

int TcpSocket::Send(const void* data, int length, Wakeup* stop) {
    std::uint64_t interrupt = 0;
    if (!Arm(stop, interrupt))
        return -1;
    const auto* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
        // Partial writes loop on: for a length of 10, a send of 6 is followed by one of 4.
        const ssize_t n = send(m_fd, bytes + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail();
            // The bytes already sent before the failure are not reported; the caller only sees -1.
            sent = -1;
            break;
        }
        sent += static_cast<int>(n);
    }
    return Disarm(stop, interrupt) ? sent : -1;
}

int TcpSocket::Receive(void* buffer, int capacity, Wakeup* stop) {
    std::uint64_t interrupt = 0;
    if (!Arm(stop, interrupt))
        return -1;
    ssize_t n;
    do
        n = recv(m_fd, buffer, static_cast<std::size_t>(capacity), 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        Fail();
    // What a stop cut short is no answer, whatever the call returned.
    if (!Disarm(stop, interrupt))
        return -1;
    // A result of 0 means the peer closed the connection; -1 has its errno in m_lastError.
    return static_cast<int>(n);
}

int TcpSocket::DiscardPending() {
    // Bounded, so a peer that sends without pause cannot hold the caller.
    constexpr int kLimit = 1 << 20;
    char scratch[4096];
    int discarded = 0;
    while (discarded < kLimit) {
        // MSG_DONTWAIT keeps each read from blocking even on a blocking socket, and EAGAIN (n < 0)
        // ends the loop.
        const ssize_t n = recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        // End of stream or an error stops the loop without calling Fail, so m_lastError keeps its
        // value.
        if (n <= 0)
            break;
        // The limit is checked before each read, so the total can pass kLimit by up to sizeof
        // scratch minus one.
        discarded += static_cast<int>(n);
    }
    return discarded;
}

void TcpSocket::Close() {
    // The atomic exchange hands the descriptor to only one caller. A second or concurrent Close
    // sees -1 and does nothing.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        close(fd);
}

} // namespace platform
