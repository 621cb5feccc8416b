// One text-protocol connection to a LinuxCNC machine's linuxcncrsh server: a command goes out
// only after the reply to the one before has come (the server corrupts its queue under a burst),
// and every wait is bounded. Plain POSIX sockets; nothing of LinuxCNC is linked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/ketrix/linuxcnc/tcp_socket.h"

namespace ketrix::linuxcnc {

enum class ReplyKind {
    Ok,          // the expected reply; `text` holds what follows its keyword
    Nak,         // the server refused the command
    NoResponse,  // nothing whole within the bound; the connection is dropped
    Closed,      // the server closed the connection (or it was never open)
    Garbage      // a reply that is not the expected one; the connection is dropped
};
// A dropped connection takes no more commands, but until Part or Close it can still carry
// parting words to a server that is only slow or confused.

struct Reply {
    ReplyKind kind = ReplyKind::Closed;
    std::string text;
};

class RshConnection {
  public:
    // The longest reply line taken; a longer one is garbage (a real reply is a few dozen bytes).
    static constexpr std::size_t kMaxLine = 4096;

    RshConnection() = default;
    ~RshConnection();
    RshConnection(const RshConnection&) = delete;
    RshConnection& operator=(const RshConnection&) = delete;

    // Connects and greets the server with the connect password: Ok when it answered HELLO ACK
    // within `timeoutMs`, Nak when it refused the password, Closed when nobody listens; on
    // anything but Ok the connection is closed.
    ReplyKind Open(const std::string& host, std::uint16_t port, const std::string& connectPassword,
                   int timeoutMs);
    void Close();
    // Whether commands may go: connected, and not dropped.
    bool IsOpen() const { return connection_ != tcp::kNone && !dropped_; }

    // The last words on a dropped (or open) connection: sends "set <what>" for each of `sets`
    // without waiting for replies, then ends sending, so that a server that is only slow carries
    // them out, in order, once it catches up. The connection stays until Close, so the server's
    // late replies land in a socket that still exists. Nothing goes on one the server closed.
    void Part(const std::vector<std::string>& sets, int timeoutMs);

    // "set <what>" with verbose replies on: Ok on "SET <KEYWORD> ACK", Nak on its NAK.
    Reply Set(std::string_view what, int timeoutMs);
    // "get <what>": Ok with the words after the reply's keyword (and after `skip` more words, for
    // the index a positional get echoes), e.g. "5.000000" for "get abs_act_pos 0" with skip 1.
    Reply Get(std::string_view what, int skip, int timeoutMs);
    // Sends one line and reads the next reply line, whatever it says (Ok with the whole line).
    Reply Exchange(std::string_view line, int timeoutMs);

  private:
    bool SendLine(std::string_view line, int timeoutMs);
    // The next non-empty line (either of \r and \n ends one), or why there is none.
    Reply ReadLine(int timeoutMs);
    Reply Drop(ReplyKind kind);

    tcp::Handle connection_ = tcp::kNone;
    bool dropped_ = false;  // out of step or silent: only Part and Close remain
    std::string pending_;   // bytes received beyond the last line taken
};

// The first word of a command, upper-cased: the keyword its reply carries ("JOG" for "jog X 5").
std::string ReplyKeyword(std::string_view what);

}  // namespace ketrix::linuxcnc
