#include "lib/ketrix/linuxcnc/rsh_connection.h"
#include "lib/ketrix/linuxcnc/deadline.h"

#include <cctype>

namespace ketrix::linuxcnc {

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// `line` without its first `words` words and the blanks after them.
std::string_view AfterWords(std::string_view line, int words) {
    for (int i = 0; i < words; ++i) {
        const auto blank = line.find(' ');
        if (blank == std::string_view::npos) return {};
        line.remove_prefix(blank);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    return line;
}

std::string_view FirstWord(std::string_view line) {
    return line.substr(0, line.find(' '));
}

}  // namespace

std::string ReplyKeyword(std::string_view what) {
    const auto blank = what.find(' ');
    return Upper(what.substr(0, blank));
}

RshConnection::~RshConnection() {
    Close();
}

void RshConnection::Close() {
    tcp::Close(connection_);
    connection_ = tcp::kNone;
    dropped_ = false;
    pending_.clear();
}

Reply RshConnection::Drop(ReplyKind kind) {
    // After a missing or strange reply the next line could belong to any command: no command
    // may be sent on this connection. A closed one is of no more use at all.
    if (kind == ReplyKind::Closed) {
        Close();
    } else {
        dropped_ = true;
    }
    return {kind, {}};
}

void RshConnection::Part(const std::vector<std::string>& sets, int timeoutMs) {
    if (connection_ == tcp::kNone) return;
    const auto deadline = DeadlineIn(timeoutMs);
    for (const std::string& what : sets) {
        if (!SendLine("set " + what, MsLeft(deadline))) break;
    }
    tcp::EndSending(connection_);
    dropped_ = true;
}

ReplyKind RshConnection::Open(const std::string& host, std::uint16_t port,
                              const std::string& connectPassword, int timeoutMs) {
    Close();
    const auto deadline = DeadlineIn(timeoutMs);
    connection_ = tcp::Connect(host, port, timeoutMs);
    if (connection_ == tcp::kNone) return ReplyKind::Closed;
    const auto fail = [this](ReplyKind kind) {
        Close();
        return kind;
    };

    const Reply hello = Exchange("hello " + connectPassword + " doz 1.0", MsLeft(deadline));
    if (hello.kind != ReplyKind::Ok) return fail(hello.kind);
    if (hello.text == "HELLO NAK") return fail(ReplyKind::Nak);
    if (hello.text.rfind("HELLO ACK", 0) != 0) return fail(ReplyKind::Garbage);
    // Echo is on for a new connection, so this one command comes back as itself.
    const Reply echo = Exchange("set echo off", MsLeft(deadline));
    if (echo.kind != ReplyKind::Ok) return fail(echo.kind);
    if (echo.text != "set echo off") return fail(ReplyKind::Garbage);
    // Verbose makes every set answer ACK or NAK, so each command has exactly one reply.
    const Reply verbose = Set("verbose on", MsLeft(deadline));
    if (verbose.kind != ReplyKind::Ok)
        return fail(verbose.kind == ReplyKind::Nak ? ReplyKind::Garbage : verbose.kind);
    return ReplyKind::Ok;
}

bool RshConnection::SendLine(std::string_view line, int timeoutMs) {
    if (connection_ == tcp::kNone) return false;
    const auto deadline = DeadlineIn(timeoutMs);
    std::string out(line);
    out += "\r\n";
    std::size_t sent = 0;
    while (sent < out.size()) {
        std::size_t moved = 0;
        switch (tcp::Send(connection_, out.data() + sent, out.size() - sent, moved)) {
            case tcp::Io::Moved:
                sent += moved;
                break;
            case tcp::Io::Wait:
                if (!tcp::WaitUntilReady(connection_, true, MsLeft(deadline))) return false;
                break;
            case tcp::Io::Gone:
                return false;
        }
    }
    return true;
}

Reply RshConnection::ReadLine(int timeoutMs) {
    const auto deadline = DeadlineIn(timeoutMs);
    for (;;) {
        // The server ends lines with "\r\n", and a set's ACK with "\n\r": any run of either
        // character ends a line, and the empty lines between are no replies.
        const auto start = pending_.find_first_not_of("\r\n");
        if (start == std::string::npos) {
            pending_.clear();
        } else {
            pending_.erase(0, start);
            const auto end = pending_.find_first_of("\r\n");
            if (end != std::string::npos) {
                Reply r{ReplyKind::Ok, pending_.substr(0, end)};
                pending_.erase(0, end);
                return r;
            }
        }
        if (pending_.size() > kMaxLine) return Drop(ReplyKind::Garbage);
        if (connection_ == tcp::kNone) return {ReplyKind::Closed, {}};
        if (!tcp::WaitUntilReady(connection_, false, MsLeft(deadline)))
            return Drop(ReplyKind::NoResponse);
        char buffer[4096];
        std::size_t moved = 0;
        const tcp::Io io = tcp::Receive(connection_, buffer, sizeof buffer, moved);
        if (io == tcp::Io::Gone) return Drop(ReplyKind::Closed);
        pending_.append(buffer, moved);
    }
}

Reply RshConnection::Exchange(std::string_view line, int timeoutMs) {
    if (!IsOpen()) return {ReplyKind::Closed, {}};
    const auto deadline = DeadlineIn(timeoutMs);
    // A reply left over from before would be taken for this command's.
    pending_.clear();
    if (!SendLine(line, timeoutMs)) return Drop(ReplyKind::Closed);
    return ReadLine(MsLeft(deadline));
}

Reply RshConnection::Set(std::string_view what, int timeoutMs) {
    Reply r = Exchange("set " + std::string(what), timeoutMs);
    if (r.kind != ReplyKind::Ok) return r;
    const std::string expected = "SET " + ReplyKeyword(what);
    if (r.text == expected + " ACK") return {ReplyKind::Ok, {}};
    if (r.text == expected + " NAK") return {ReplyKind::Nak, {}};
    return Drop(ReplyKind::Garbage);
}

Reply RshConnection::Get(std::string_view what, int skip, int timeoutMs) {
    Reply r = Exchange("get " + std::string(what), timeoutMs);
    if (r.kind != ReplyKind::Ok) return r;
    const std::string keyword = ReplyKeyword(what);
    if (r.text == "GET " + keyword + " NAK") return {ReplyKind::Nak, {}};
    if (r.text.rfind(keyword + " ", 0) != 0) return Drop(ReplyKind::Garbage);
    // The words the reply echoes must be the command's own: a server that misread them (as
    // linuxcncrsh does when two clients' commands cross) answers for another axis or for all.
    std::string_view echoed = AfterWords(r.text, 1);
    std::string_view asked = AfterWords(what, 1);
    for (int i = 0; i < skip; ++i) {
        if (Upper(FirstWord(echoed)) != Upper(FirstWord(asked))) return Drop(ReplyKind::Garbage);
        echoed = AfterWords(echoed, 1);
        asked = AfterWords(asked, 1);
    }
    return {ReplyKind::Ok, std::string(echoed)};
}

}  // namespace ketrix::linuxcnc
