// Winsock: the same connection as tcp_socket_posix.cpp. Winsock is started once, on the first
// connection, and left running for the process.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "lib/ketrix/linuxcnc/deadline.h"
#include "lib/ketrix/linuxcnc/tcp_socket.h"

namespace ketrix::linuxcnc::tcp {

namespace {

// WSAStartup runs once, when the function-local static is initialised. Its result is kept, so a
// failed start is never tried again and every later Connect returns kNone.
bool Started() {
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// A Handle holds the SOCKET value itself, so converting either way is a plain cast.
SOCKET Of(Handle connection) {
    return static_cast<SOCKET>(connection);
}

}  // namespace

Handle Connect(const std::string& host, std::uint16_t port, int timeoutMs) {
    if (!Started()) return kNone;
    const auto deadline = DeadlineIn(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return kNone;
    Handle connected = kNone;
    for (addrinfo* a = found; a && connected == kNone; a = a->ai_next) {
        const SOCKET s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        // Made non-blocking so that connect returns at once and Send and Receive never wait.
        u_long nonBlocking = 1;
        ::ioctlsocket(s, FIONBIO, &nonBlocking);
        int ok = ::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0
                     ? 0
                     : ::WSAGetLastError();
        // Winsock reports a connect in progress as WSAEWOULDBLOCK; a wait that runs out leaves
        // that code in ok, so the socket is closed and the next address is tried.
        if (ok == WSAEWOULDBLOCK &&
            WaitUntilReady(static_cast<Handle>(s), true, MsLeft(deadline))) {
            // Readiness also follows a failed connect; SO_ERROR is 0 only when the connect
            // succeeded.
            int len = sizeof ok;
            if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&ok), &len) != 0)
                ok = ::WSAGetLastError();
        }
        if (ok != 0) {
            ::closesocket(s);
            continue;
        }
        const BOOL one = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        connected = static_cast<Handle>(s);
    }
    ::freeaddrinfo(found);
    return connected;
}

void Close(Handle connection) {
    if (connection != kNone) ::closesocket(Of(connection));
}

void EndSending(Handle connection) {
    if (connection != kNone) ::shutdown(Of(connection), SD_SEND);
}

Io Send(Handle connection, const char* data, std::size_t size, std::size_t& moved) {
    moved = 0;
    const int n = ::send(Of(connection), data, static_cast<int>(size), 0);
    if (n > 0) {
        moved = static_cast<std::size_t>(n);
        return Io::Moved;
    }
    // Only WSAEWOULDBLOCK counts as Wait; zero bytes or any other error reports the connection as
    // Gone.
    return n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK ? Io::Wait : Io::Gone;
}

Io Receive(Handle connection, char* buffer, std::size_t size, std::size_t& moved) {
    moved = 0;
    const int n = ::recv(Of(connection), buffer, static_cast<int>(size), 0);
    if (n > 0) {
        moved = static_cast<std::size_t>(n);
        return Io::Moved;
    }
    // A recv of 0 means the peer closed its end, hence Gone.
    return n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK ? Io::Wait : Io::Gone;
}

bool WaitUntilReady(Handle connection, bool writing, int timeoutMs) {
    WSAPOLLFD p{};
    p.fd = Of(connection);
    p.events = writing ? POLLWRNORM : POLLRDNORM;
    // A single WSAPoll call with the whole timeout; POLLRDNORM and POLLWRNORM are the readiness
    // flags for normal data.
    return ::WSAPoll(&p, 1, timeoutMs) > 0;
}

}  // namespace ketrix::linuxcnc::tcp
