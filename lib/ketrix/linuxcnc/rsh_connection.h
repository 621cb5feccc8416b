// One text-protocol connection to a LinuxCNC machine's linuxcncrsh server: a command goes out
// only after the reply to the one before has come (the server corrupts its queue under a burst),
// and every wait is bounded. Plain POSIX sockets; nothing of LinuxCNC is linked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/ketrix/linuxcnc/tcp_socket.h"

namespace ketrix::linuxcnc {

enum class ReplyKind {
    Ok,          // the expected reply; `text` holds what follows its keyword
    Nak,         // the server refused the command
    NoResponse,  // nothing whole within the bound; the connection is dropped
    Closed,      // the server closed the connection (or it was never open)
    Garbage      // a reply that is not the expected one; the connection is dropped
};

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
    bool IsOpen() const { return connection_ != tcp::kNone; }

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
    std::string pending_;  // bytes received beyond the last line taken
};

// The first word of a command, upper-cased: the keyword its reply carries ("JOG" for "jog X 5").
std::string ReplyKeyword(std::string_view what);

}  // namespace ketrix::linuxcnc
