/*
 * Carries out the bounded TCP connection with POSIX sockets. Each socket is non-blocking from
 * creation, so Send and Receive return at once, and every wait goes through poll in WaitUntilReady
 * under a deadline. Connect tries each resolved address in turn against one deadline and turns off
 * Nagle's delay on the first one that connects.
 */
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "lib/ketrix/linuxcnc/deadline.h"
#include "lib/ketrix/linuxcnc/tcp_socket.h"

namespace ketrix::linuxcnc::tcp {

namespace {

// These errors only mean that no bytes could move right now: Send and Receive report them as Wait,
// and any other failure as Gone.
bool Retry(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

Handle Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
    const auto deadline = DeadlineIn(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return kNone;
    Handle connected = kNone;
    // All addresses share the deadline taken before resolving, so later ones get only the time
    // that remains; the loop stops at the first address that connects.
    for (addrinfo* a = found; a && connected == kNone; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // A non-blocking connect normally returns EINPROGRESS; if the wait for writability runs
        // out, ok keeps that code, so the socket is closed and the next address is tried.
        int ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (ok == EINPROGRESS && WaitUntilReady(fd, true, MsLeft(deadline))) {
            // Writability also follows a failed connect, so SO_ERROR is what tells success (0)
            // from refusal.
            socklen_t len = sizeof ok;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &ok, &len) != 0) ok = errno;
        }
        if (ok != 0) {
            ::close(fd);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connected = fd;
    }
    ::freeaddrinfo(found);
    return connected;
}

void Close(Handle connection) {
    if (connection != kNone) ::close(static_cast<int>(connection));
}

void EndSending(Handle connection) {
    if (connection != kNone) ::shutdown(static_cast<int>(connection), SHUT_WR);
}

Io Send(Handle connection, const char* data, std::size_t size, std::size_t& moved) {
    moved = 0;
    // No SIGPIPE for a peer that has gone: the failed send says so.
    const ssize_t n = ::send(static_cast<int>(connection), data, size, MSG_NOSIGNAL);
    if (n > 0) {
        moved = static_cast<std::size_t>(n);
        return Io::Moved;
    }
    return n < 0 && Retry(errno) ? Io::Wait : Io::Gone;
}

Io Receive(Handle connection, char* buffer, std::size_t size, std::size_t& moved) {
    moved = 0;
    const ssize_t n = ::recv(static_cast<int>(connection), buffer, size, 0);
    if (n > 0) {
        moved = static_cast<std::size_t>(n);
        return Io::Moved;
    }
    return n < 0 && Retry(errno) ? Io::Wait : Io::Gone;
}

bool WaitUntilReady(Handle connection, bool writing, int timeoutMs) {
    const auto deadline = DeadlineIn(timeoutMs);
    for (;;) {
        pollfd p{static_cast<int>(connection), static_cast<short>(writing ? POLLOUT : POLLIN), 0};
        // An interrupted poll is retried with what is left of the same deadline, so signals never
        // lengthen the total wait.
        const int n = ::poll(&p, 1, MsLeft(deadline));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

}  // namespace ketrix::linuxcnc::tcp
