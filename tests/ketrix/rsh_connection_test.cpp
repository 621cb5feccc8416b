// The linuxcncrsh client against a scripted peer on loopback: one reply per command, every wait
// bounded, and a connection that misbehaves is dropped rather than read out of step.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lib/ketrix/linuxcnc/rsh_connection.h"

namespace {

using ketrix::linuxcnc::ReplyKind;
using ketrix::linuxcnc::RshConnection;

// The greeting every connection starts with, as a real server answers it.
const std::vector<std::string> kGreeting = {"HELLO ACK EMCNETSVR 1.1\r\n", "set echo off\r\n",
                                            "SET VERBOSE ACK\n\r"};

// Listens on a free loopback port, takes one client, and answers each line it receives with the
// next scripted reply ("" answers nothing); once the script is used up it closes the connection.
class ScriptedPeer {
  public:
    explicit ScriptedPeer(std::vector<std::string> replies) : replies_(std::move(replies)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    const std::vector<std::string>& received() const { return received_; }

  private:
    void Serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        std::string line;
        std::size_t next = 0;
        char c = 0;
        while (next < replies_.size() && ::recv(fd, &c, 1, 0) == 1) {
            if (c == '\r') continue;
            if (c != '\n') {
                line += c;
                continue;
            }
            received_.push_back(line);
            line.clear();
            const std::string& reply = replies_[next++];
            for (std::size_t sent = 0; sent < reply.size();) {
                const ssize_t n =
                    ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
        // Let the client read all that was sent before the close reaches it.
        ::shutdown(fd, SHUT_WR);
        while (::recv(fd, &c, 1, 0) == 1) {
        }
        ::close(fd);
    }

    std::vector<std::string> replies_;
    std::vector<std::string> received_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

constexpr int kBoundMs = 200;

struct GetCase {
    const char* what;
    std::vector<std::string> replies;  // after the greeting, one per command
    ReplyKind kind;
    const char* text;  // for Ok
    bool stillOpen;
};

void PrintTo(const GetCase& c, std::ostream* os) {
    *os << c.what;
}

class RshGetTest : public ::testing::TestWithParam<GetCase> {};

TEST_P(RshGetTest, ReadsOneReplyOrDropsTheConnection) {
    const GetCase& c = GetParam();
    std::vector<std::string> script = kGreeting;
    script.insert(script.end(), c.replies.begin(), c.replies.end());
    script.push_back("");  // keeps the peer listening after the case's replies
    ScriptedPeer peer(script);
    RshConnection connection;
    ASSERT_EQ(connection.Open("127.0.0.1", peer.port(), "EMC", 1000), ReplyKind::Ok);
    const auto reply = connection.Get("abs_act_pos 0", 1, kBoundMs);
    EXPECT_EQ(reply.kind, c.kind);
    if (c.kind == ReplyKind::Ok) {
        EXPECT_EQ(reply.text, c.text);
    }
    EXPECT_EQ(connection.IsOpen(), c.stillOpen);
}

const std::string kMegabyte(1 << 20, 'A');

INSTANTIATE_TEST_SUITE_P(
    Replies, RshGetTest,
    ::testing::Values(
        GetCase{"value", {"ABS_ACT_POS 0 5.000000\r\n"}, ReplyKind::Ok, "5.000000", true},
        GetCase{"value after the blank lines of an ACK's \\n\\r",
                {"\r\n\r\nABS_ACT_POS 0 -1.5\r\n"},
                ReplyKind::Ok,
                "-1.5",
                true},
        GetCase{"refused", {"GET ABS_ACT_POS NAK\r\n"}, ReplyKind::Nak, "", true},
        GetCase{"another command's reply", {"JOINT_POS 0 5.0\r\n"}, ReplyKind::Garbage, "", false},
        // What a server that misread the command's words answers: for another axis, for all.
        GetCase{"another axis's reply", {"ABS_ACT_POS 1 5.0\r\n"}, ReplyKind::Garbage, "", false},
        GetCase{"every axis's reply",
                {"ABS_ACT_POS 0.000000 0.000000 0.000000\r\n"},
                ReplyKind::Garbage,
                "",
                false},
        GetCase{
            "binary garbage", {std::string("\x01\xff\x7f\r\n", 5)}, ReplyKind::Garbage, "", false},
        GetCase{"half a line", {"ABS_ACT_POS 0 5.0"}, ReplyKind::NoResponse, "", false},
        GetCase{"no reply", {""}, ReplyKind::NoResponse, "", false},
        GetCase{"a megabyte with no line end", {kMegabyte}, ReplyKind::Garbage, "", false},
        GetCase{"a megabyte line", {kMegabyte + "\r\n"}, ReplyKind::Garbage, "", false}),
    [](const ::testing::TestParamInfo<GetCase>& param) {
        std::string name;
        for (const char ch : std::string(param.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(RshConnectionTest, SetsNeedTheirOwnAckAndAClosedPeerIsReported) {
    ScriptedPeer peer({kGreeting[0], kGreeting[1], kGreeting[2], "SET JOG ACK\n\r",
                       "SET JOG NAK\n\r", "SET MODE ACK\n\r"});
    RshConnection connection;
    ASSERT_EQ(connection.Open("127.0.0.1", peer.port(), "EMC", 1000), ReplyKind::Ok);
    EXPECT_EQ(connection.Set("jog X 60", kBoundMs).kind, ReplyKind::Ok);
    EXPECT_EQ(connection.Set("jog 0 60", kBoundMs).kind, ReplyKind::Nak);
    // The ACK of another command is out of step: never taken for this one's.
    EXPECT_EQ(connection.Set("jog_stop X", kBoundMs).kind, ReplyKind::Garbage);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(connection.Set("jog_stop X", kBoundMs).kind, ReplyKind::Closed);
    EXPECT_EQ(peer.received().back(), "set jog_stop X");
}

TEST(RshConnectionTest, GreetingAndRefusals) {
    {
        ScriptedPeer peer({kGreeting[0], kGreeting[1], kGreeting[2]});
        RshConnection connection;
        ASSERT_EQ(connection.Open("127.0.0.1", peer.port(), "secret", 1000), ReplyKind::Ok);
        connection.Close();
        ASSERT_EQ(peer.received().size(), 3u);
        EXPECT_EQ(peer.received()[0], "hello secret doz 1.0");
        EXPECT_EQ(peer.received()[1], "set echo off");
        EXPECT_EQ(peer.received()[2], "set verbose on");
    }
    {
        ScriptedPeer peer({"HELLO NAK\r\n"});
        RshConnection connection;
        EXPECT_EQ(connection.Open("127.0.0.1", peer.port(), "wrong", 1000), ReplyKind::Nak);
        EXPECT_FALSE(connection.IsOpen());
    }
    {
        // Nobody listening: refused at once, not waited for.
        std::uint16_t port = 0;
        {
            ScriptedPeer gone({});
            port = gone.port();
        }
        RshConnection connection;
        EXPECT_EQ(connection.Open("127.0.0.1", port, "EMC", 1000), ReplyKind::Closed);
    }
}

}  // namespace
