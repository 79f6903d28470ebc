/*
 * Serves the processor over TCP on the loopback address: one accept thread starts a thread per
 * connection, and each feeds the bytes it receives to the shared SimProcessor and delivers every
 * reply as its SimReply flags ask. A pipe whose write end gets one byte on Stop wakes every poll
 * at once, and m_stopping together with m_stopSignal cuts short any pause. Merged bytes stay with
 * one connection, while late bytes sit in m_late under their own mutex and go in front of the next
 * answer on any connection. Start must succeed before Stop does anything, and a second Start needs
 * a Stop first.
 */
#include "sim/lib/SimTcpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace sim {

namespace {

// One recv takes at most this many bytes; a longer burst reaches Feed in several calls, and the
// collector keeps partial frames between them.
constexpr std::size_t kReceiveSize = 4096;

// Closing with a zero linger time sends a reset instead of a normal close.
void ResetAndClose(int fd) {
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

} // namespace

SimTcpServer::~SimTcpServer() {
    Stop();
}

bool SimTcpServer::Start(std::uint16_t port) {
    if (m_listenFd >= 0)
        return false;
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        close(wake[0]);
        close(wake[1]);
        return false;
    }
    const int on = 1;
    // Lets a restart bind the same port again at once, as a test does after Stop.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname reports the port actually bound, which matters when `port` is 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        close(wake[0]);
        close(wake[1]);
        return false;
    }
    m_listenFd = fd;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_port = ntohs(address.sin_port);
    // Cleared so that a server can be started again after Stop.
    m_stopping = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void SimTcpServer::Stop() {
    if (m_listenFd < 0)
        return;
    {
        // Set under the lock that WaitMs waits on, so no waiter can check the flag and then miss
        // the notify.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    // The byte is never read: every poll on the pipe sees it from now on.
    const BYTE wake = 1;
    [[maybe_unused]] auto written = write(m_wakeWrite, &wake, 1);
    // The accept thread is joined first: once it has ended, nothing adds to m_connections while
    // the loop below walks it.
    m_acceptThread.join();
    for (auto& c : m_connections)
        c->thread.join();
    m_connections.clear();
    close(m_listenFd);
    close(m_wakeRead);
    close(m_wakeWrite);
    m_listenFd = m_wakeRead = m_wakeWrite = -1;
}

void SimTcpServer::AcceptLoop() {
    while (!m_stopping) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++m_accepted;
        // Only connections whose Serve has returned are joined, so this never blocks on a live
        // connection.
        ReapFinished();
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // The unique_ptr keeps the Connection at a fixed address inside the list, so the reference
        // stays valid for the thread until ReapFinished or Stop erases it.
        Connection& c = *connection;
        m_connections.push_back(std::move(connection));
        c.thread = std::thread([this, &c] { Serve(c); });
    }
}

void SimTcpServer::ReapFinished() {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void SimTcpServer::Serve(Connection& connection) {
    const int fd = connection.fd;
    SimFrameCollector collector;
    std::vector<BYTE> held;
    std::vector<BYTE> buffer(kReceiveSize);
    bool reset = false;
    while (!m_stopping && !reset) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            break;
        const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
        // Zero means the peer closed the connection, and a negative value means an error; either
        // way the connection ends quietly.
        if (got <= 0)
            break;
        // Replies come one for each frame completed, in order, and `held` carries merged bytes
        // forward to the next reply on this connection.
        for (const auto& reply : m_processor.Feed(collector, buffer.data(), static_cast<std::size_t>(got))) {
            if (!Deliver(fd, reply, held)) {
                reset = true;
                break;
            }
        }
    }
    if (reset)
        ResetAndClose(fd);
    else
        close(fd);
    connection.done = true;
}

bool SimTcpServer::Deliver(int fd, const SimReply& reply, std::vector<BYTE>& held) {
    if (reply.reset)
        return false;
    if (reply.delayMs > 0 && !WaitMs(reply.delayMs))
        return false;
    // With a merged reply A held, the next reply B goes out as A followed by B in one send.
    std::vector<BYTE> bytes = std::move(held);
    held.clear();
    bytes.insert(bytes.end(), reply.bytes.begin(), reply.bytes.end());
    if (reply.merge) {
        held = std::move(bytes);
        return true;
    }
    if (reply.late) {
        HoldLate(std::move(bytes));
        return true;
    }
    bytes = TakeLate(std::move(bytes));
    // Counted before the first copy leaves: whoever sees that answer sees
    // the second one still owed.
    const bool again = reply.againMs >= 0 && !reply.bytes.empty();
    if (again)
        ++m_againOwed;
    const bool sent = SendPieces(fd, bytes, reply.pieceSize) &&
                      (!again || (WaitMs(reply.againMs) && SendPieces(fd, reply.bytes, reply.pieceSize)));
    if (again) {
        // Sent is not yet received: on a loaded machine loopback may hand
        // the copy over after whoever waited for it has moved on.
        if (sent)
            WaitTakenIn(fd);
        --m_againOwed;
    }
    // A restart sends the reply and then returns false, so Serve ends this connection with a
    // reset.
    return sent && !reply.restart;
}

bool SimTcpServer::SendPieces(int fd, const std::vector<BYTE>& bytes, std::size_t pieceSize) {
    // For 10 bytes in pieces of 4, this sends 4, 4 and then 2, pausing kPiecePauseMs before each
    // piece after the first; empty bytes send nothing and succeed.
    const std::size_t piece = pieceSize ? pieceSize : bytes.size();
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (at > 0 && !WaitMs(kPiecePauseMs))
            return false;
        if (!SendAll(fd, bytes.data() + at, std::min(piece, bytes.size() - at)))
            return false;
    }
    return true;
}

bool SimTcpServer::SendAll(int fd, const BYTE* data, std::size_t count) {
    while (count > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here instead of a SIGPIPE.
        const ssize_t sent = send(fd, data, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool SimTcpServer::WaitMs(int ms) {
    std::unique_lock lock(m_mutex);
    // True after the full wait; false as soon as Stop is signalled.
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

void SimTcpServer::WaitTakenIn(int fd) {
    constexpr int kTries = 5000;
    for (int tries = 0; tries < kTries; ++tries) {
        int unacknowledged = 0;
        // SIOCOUTQ counts the bytes not yet acknowledged by the peer, and each try waits 1 ms, so
        // the wait lasts about 5000 ms at most.
        if (ioctl(fd, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged == 0 || !WaitMs(1))
            return;
    }
}

// ---- Late replies: the processor's, not a connection's ----

void SimTcpServer::HoldLate(std::vector<BYTE> bytes) {
    std::lock_guard lock(m_lateMutex);
    m_late.insert(m_late.end(), bytes.begin(), bytes.end());
}

bool SimTcpServer::HoldsLateReply() const {
    std::lock_guard lock(m_lateMutex);
    return !m_late.empty();
}

std::vector<BYTE> SimTcpServer::TakeLate(std::vector<BYTE> next) {
    std::lock_guard lock(m_lateMutex);
    if (m_late.empty())
        return next;
    // The exchange empties m_late, so each set of late bytes goes out in front of exactly one
    // answer.
    std::vector<BYTE> bytes = std::exchange(m_late, {});
    bytes.insert(bytes.end(), next.begin(), next.end());
    return bytes;
}

} // namespace sim
