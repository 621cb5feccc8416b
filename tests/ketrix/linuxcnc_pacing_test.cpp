// The LinuxCNC driver's pacing and its one report of a lost connection, against a peer on
// loopback that answers as linuxcncrsh does and notes every command (the real LinuxCNC's tests
// are in tests/linuxcnc; this one counts what goes over the wire).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lib/ketrix/linuxcnc/machine.h"

namespace {

using ketrix::linuxcnc::Machine;

// Answers each line with `answer(line)` (nothing for ""), notes it, and closes the connection
// when `answer` gives "<close>".
class AnsweringPeer {
  public:
    explicit AnsweringPeer(std::function<std::string(const std::string&)> answer)
        : answer_(std::move(answer)) {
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
    ~AnsweringPeer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // The commands noted since the last call.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> taken(lines_.begin() + static_cast<long>(taken_), lines_.end());
        taken_ = lines_.size();
        return taken;
    }

  private:
    void Serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        std::string line;
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1) {
            if (c == '\r') continue;
            if (c != '\n') {
                line += c;
                continue;
            }
            const std::string reply = answer_(line);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(line);
            }
            line.clear();
            if (reply == "<close>") break;
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        ::close(fd);
    }

    std::function<std::string(const std::string&)> answer_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::size_t taken_ = 0;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// A machine that is on, in manual mode, standing at 0 (so that the watchdog, which needs a
// moving position, is not the subject here: the clock moves less than its time).
std::string Healthy(const std::string& line) {
    if (line.rfind("hello", 0) == 0) return "HELLO ACK EMCNETSVR 1.1\r\n";
    if (line == "set echo off") return "set echo off\r\n";
    if (line.rfind("set ", 0) == 0) {
        std::string keyword = line.substr(4, line.find(' ', 4) - 4);
        for (char& k : keyword) k = static_cast<char>(std::toupper(static_cast<unsigned char>(k)));
        return "SET " + keyword + " ACK\n\r";
    }
    if (line == "get enable") return "ENABLE ON\r\n";
    if (line == "get estop") return "ESTOP OFF\r\n";
    if (line == "get machine") return "MACHINE ON\r\n";
    if (line.rfind("get joint_fault", 0) == 0) return "JOINT_FAULT 0 OK\r\n";
    if (line.rfind("get abs_act_pos ", 0) == 0) return "ABS_ACT_POS 0 0.000000\r\n";
    return "GET NAK\r\n";
}

struct Host {
    std::uint32_t now = 1000;
    std::vector<std::int32_t> posted;
    KtxHost host{this, [](void* c) { return static_cast<Host*>(c)->now; },
                 [](void* c, void*, std::uint32_t, std::uint32_t code, std::intptr_t) {
                     static_cast<Host*>(c)->posted.push_back(static_cast<std::int32_t>(code));
                 },
                 [](void*, std::uint32_t) {}};
};

ketrix::ControllerSetup MachineAt(std::uint16_t port) {
    ketrix::ControllerSetup setup;
    setup.number = 5;
    setup.driver = ketrix::Driver::LinuxCnc;
    setup.linuxcnc.port = port;
    setup.linuxcnc.password = "s3cret";
    setup.linuxcnc.axisNames = {"X", "Y"};
    KtxAxisParameters p{};
    p.maxVelocity = 3000000.0;  // counts a minute
    p.acceleration = p.deceleration = 1e6;
    p.softLimitLow = -1e6;
    p.softLimitHigh = 1e6;
    setup.axes.assign(2, p);
    return setup;
}

std::vector<std::string> Jogs(const std::vector<std::string>& lines) {
    std::vector<std::string> jogs;
    for (const auto& l : lines) {
        if (l.rfind("set jog", 0) == 0) jogs.push_back(l);
    }
    return jogs;
}

TEST(LinuxCncPacingTest, AJogGoesOutOnlyOnAChangeAndAtMostOncePerAxisPerTick) {
    AnsweringPeer peer(Healthy);
    Host h;
    Machine machine(MachineAt(peer.port()), &h.host);
    ASSERT_EQ(machine.Open(), KTX_OK);
    for (const std::int16_t axis : {std::int16_t{1}, std::int16_t{2}}) {
        ASSERT_EQ(machine.SetOperatingMode(axis, KTX_MODE_JOG), KTX_OK);
        ASSERT_EQ(machine.EnableAxis(axis, 1), KTX_OK);
    }
    machine.GetStatus(1);  // a position is known
    peer.Take();

    // 600 000 counts a minute at 0.001 mm a count: 600 mm/min.
    machine.SetVelocity(1, 600000.0);
    machine.Go(1);
    EXPECT_EQ(Jogs(peer.Take()), (std::vector<std::string>{"set jog X 600.000000"}));
    machine.Go(1);  // the same speed again: nothing
    EXPECT_TRUE(Jogs(peer.Take()).empty());

    // Within the tick, two more changes: neither goes out yet; the other axis is not held back.
    h.now += 10;
    machine.SetVelocity(1, 1200000.0);
    machine.Go(1);
    machine.SetVelocity(1, 1800000.0);
    machine.Go(1);
    machine.SetVelocity(2, 300000.0);
    machine.Go(2);
    EXPECT_EQ(Jogs(peer.Take()), (std::vector<std::string>{"set jog Y 300.000000"}));
    h.now += 20;
    machine.GetStatus(1);
    EXPECT_TRUE(Jogs(peer.Take()).empty());
    // A tick after the first: the latest speed, once.
    h.now += 30;
    machine.GetStatus(1);
    machine.GetStatus(1);
    EXPECT_EQ(Jogs(peer.Take()), (std::vector<std::string>{"set jog X 1800.000000"}));

    // A stop is never held back.
    h.now += 1;
    machine.SetVelocity(1, 0.0);
    machine.Go(1);
    EXPECT_EQ(Jogs(peer.Take()), (std::vector<std::string>{"set jog_stop X"}));

    // The password went out in one command only.
    int withPassword = 0;
    for (const auto& l : peer.Lines()) withPassword += l.find("s3cret") != std::string::npos;
    EXPECT_EQ(withPassword, 1);
    EXPECT_TRUE(h.posted.empty());
}

TEST(LinuxCncPacingTest, ALostConnectionIsReportedOnceAndNothingMoreIsSent) {
    bool gone = false;
    AnsweringPeer peer([&](const std::string& line) {
        if (gone) return std::string("<close>");
        return Healthy(line);
    });
    Host h;
    Machine machine(MachineAt(peer.port()), &h.host);
    ASSERT_EQ(machine.Open(), KTX_OK);
    int window = 0;
    machine.ErrorNotify(&window, KTX_NOTIFY_POST);
    machine.SetOperatingMode(1, KTX_MODE_JOG);
    machine.EnableAxis(1, 1);
    gone = true;
    EXPECT_EQ(machine.GetStatus(1), 0u);
    const std::size_t sent = peer.Lines().size();
    double position = 0.0;
    EXPECT_EQ(machine.GetPosition(1, &position), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(machine.Go(1), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(machine.GetStatus(2), 0u);
    EXPECT_EQ(machine.CheckError(), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(h.posted, (std::vector<std::int32_t>{KTX_ERR_NO_RESPONSE}));
    EXPECT_EQ(peer.Lines().size(), sent);
    // The operator's new open connects afresh; until then nothing.
    EXPECT_EQ(machine.Close(), KTX_OK);
}

// A reply that comes late or garbled may come from a server that is only slow or confused: the
// driver stops what it set moving on the way out (unanswered: LinuxCNC carries the stop out when
// it catches up), reports once, and sends nothing more.
struct DroppedCase {
    const char* what;
    const char* failing;  // the first command that gets a bad reply
    const char* reply;    // "" for none
    bool jog;             // the program jogs X
    bool read;            // then reads X's status
    std::vector<std::string> partingWords;
};

void PrintTo(const DroppedCase& c, std::ostream* os) {
    *os << c.what;
}

class LinuxCncDropTest : public ::testing::TestWithParam<DroppedCase> {};

TEST_P(LinuxCncDropTest, WhatThisClientSetMovingIsToldToStopOnTheWayOut) {
    const DroppedCase& c = GetParam();
    bool failing = false;
    AnsweringPeer peer([&](const std::string& line) {
        if (line.rfind(c.failing, 0) == 0) failing = true;
        return failing ? std::string(c.reply) : Healthy(line);
    });
    Host h;
    Machine machine(MachineAt(peer.port()), &h.host);
    ASSERT_EQ(machine.Open(), KTX_OK);
    int window = 0;
    machine.ErrorNotify(&window, KTX_NOTIFY_POST);
    ASSERT_EQ(machine.SetOperatingMode(1, KTX_MODE_JOG), KTX_OK);
    ASSERT_EQ(machine.EnableAxis(1, 1), KTX_OK);
    machine.SetVelocity(1, 600000.0);
    if (c.jog) {
        EXPECT_EQ(machine.Go(1), c.read ? KTX_OK : KTX_ERR_NO_RESPONSE);
    }
    if (c.read) {
        EXPECT_EQ(machine.GetStatus(1), 0u);
    }
    EXPECT_EQ(h.posted, (std::vector<std::int32_t>{KTX_ERR_NO_RESPONSE}));

    // The peer reads the parting words in its own time.
    const std::size_t failedAt = [&] {
        const auto lines = peer.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(c.failing, 0) == 0) return i;
        }
        return lines.size();
    }();
    std::vector<std::string> after;
    for (const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         std::chrono::steady_clock::now() < give;) {
        const auto lines = peer.Lines();
        after.assign(lines.begin() + static_cast<long>(std::min(failedAt + 1, lines.size())),
                     lines.end());
        if (after.size() >= c.partingWords.size()) break;
        std::this_thread::yield();
    }
    EXPECT_EQ(after, c.partingWords);

    // Nothing more goes out, whatever the program calls.
    const std::size_t sent = peer.Lines().size();
    EXPECT_EQ(machine.Go(1), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(machine.Stop(0), KTX_ERR_NO_RESPONSE);
    EXPECT_EQ(machine.Close(), KTX_OK);
    EXPECT_EQ(peer.Lines().size(), sent);
    EXPECT_EQ(h.posted.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LinuxCncDropTest,
    ::testing::Values(
        DroppedCase{"a status read with no reply while jogging",
                    "get enable",
                    "",
                    true,
                    true,
                    {"set jog_stop X"}},
        DroppedCase{"a garbled status reply while jogging",
                    "get joint_fault",
                    "ESTOP OFF\r\n",
                    true,
                    true,
                    {"set jog_stop X"}},
        // The jog itself may be carried out late: it is stopped as well.
        DroppedCase{
            "the jog's own reply missing", "set jog X", "", true, false, {"set jog_stop X"}},
        DroppedCase{"at rest: nothing to stop", "get enable", "", false, true, {}}),
    [](const ::testing::TestParamInfo<DroppedCase>& param) {
        std::string name;
        for (const char ch : std::string(param.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

}  // namespace
