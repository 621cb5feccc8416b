// A TCP connection to a controller's server, with every wait bounded: the few system calls the
// LinuxCNC driver makes, one implementation per system (tcp_socket_posix.cpp,
// tcp_socket_win32.cpp), so the protocol code names nothing of the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ketrix::linuxcnc::tcp {

// An open connection, or kNone.
using Handle = std::intptr_t;
inline constexpr Handle kNone = -1;

// Connects to `host`:`port` (a name or an address, IPv4 or IPv6) within `timeoutMs`, with
// Nagle's delay off (one short line per command must leave at once); kNone when nothing answered
// in time.
Handle Connect(const std::string& host, std::uint16_t port, int timeoutMs);

// Ends the connection; kNone is left alone.
void Close(Handle connection);

// Sends nothing more on the connection (the peer reads its end after what was sent) but keeps
// it open for the peer's replies; kNone is left alone.
void EndSending(Handle connection);

// What a send or a receive did: moved some bytes, could not move any without waiting, or the
// connection is gone (closed by the peer, or failed).
enum class Io { Moved, Wait, Gone };

// Sends what it can of `data` without waiting; `moved` is how many bytes went.
Io Send(Handle connection, const char* data, std::size_t size, std::size_t& moved);
// Receives what has arrived, at most `size` bytes, without waiting; `moved` is how many came.
Io Receive(Handle connection, char* buffer, std::size_t size, std::size_t& moved);

// Waits at most `timeoutMs` until the connection can be written (`writing`) or read; false when
// the time ran out or the wait failed.
bool WaitUntilReady(Handle connection, bool writing, int timeoutMs);

}  // namespace ketrix::linuxcnc::tcp
