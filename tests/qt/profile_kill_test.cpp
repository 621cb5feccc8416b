// The settings file survives its writer's death and a full disk, on the real backend's file code:
// - a writer process killed with SIGKILL at random moments leaves, each time, the old or the new
//   whole text of the write it was making: never a mix, a cut text or no file;
// - a write onto a full file system answers FALSE and leaves the old file whole, and writing goes
//   on once there is room again.
// Usage beyond ctest: doz_profile_kill_test --trials=N (default 200) [--seed=S]
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/profile.h"
#include "tests/qt/profile_write_sequence.h"
#include "tests/support/test_folders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int gTrials = 200;
std::uint64_t gSeed = std::random_device{}();

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWhole(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The file's text after each write of the sequence, computed forward as the trials need it.
class ExpectedTexts {
  public:
    const std::string& After(std::uint64_t n) {
        while (done_ < n) {
            ++done_;
            const auto& key = profile_sequence::KeyOf(done_);
            text_ = *initext::Set(text_, key.section, key.key, profile_sequence::ValueOf(done_));
        }
        return text_;
    }
    std::uint64_t Done() const { return done_; }

  private:
    std::uint64_t done_ = 0;
    std::string text_{profile_sequence::kStartText};
};

// A running writer, with the read end of its standard output.
struct Writer {
    pid_t pid = -1;
    int output = -1;
};

Writer StartWriter(const fs::path& file, const char* count = nullptr) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const std::string path = file.string();
    char* argv[] = {const_cast<char*>(DOZ_PROFILE_WRITER), const_cast<char*>(path.c_str()),
                    const_cast<char*>(count), nullptr};
    Writer writer;
    if (posix_spawn(&writer.pid, DOZ_PROFILE_WRITER, &actions, nullptr, argv, environ) != 0) {
        writer.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    writer.output = pipeEnds[0];
    return writer;
}

// Waits (10 s at most) for the writer's "ready", which it prints before its first write.
bool AwaitReady(const Writer& writer) {
    pollfd ready{writer.output, POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1) return false;
    char line[8] = {};
    return ::read(writer.output, line, sizeof line - 1) > 0 && std::strncmp(line, "ready", 5) == 0;
}

int Reap(Writer& writer) {
    int status = 0;
    ::waitpid(writer.pid, &status, 0);
    ::close(writer.output);
    return status;
}

// Everything in the folder but the settings file: temporary files a killed writer left.
int RemoveLeftovers(const fs::path& folder, const fs::path& file) {
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path() == file) continue;
        ++leftovers;
        fs::remove(entry.path());
    }
    return leftovers;
}

class ProfileKillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = ProcessFolders().Root() / ("kill-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        file_ = folder_ / "brisko.ini";
        WriteWhole(file_, profile_sequence::kStartText);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    fs::path file_;
};

// The writer on its own writes the sequence as the test computes it (so that the trials below
// compare with the right texts) and goes on from where the file stands.
TEST_F(ProfileKillTest, WriterMakesTheSequenceTheTestExpects) {
    ExpectedTexts expected;
    for (const std::uint64_t upTo : {30u, 60u}) {
        Writer writer = StartWriter(file_, "30");
        ASSERT_GT(writer.pid, 0);
        ASSERT_TRUE(AwaitReady(writer));
        const int status = Reap(writer);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const auto text = ReadWhole(file_);
        ASSERT_TRUE(text);
        EXPECT_EQ(profile_sequence::WrittenCount(*text), upTo);
        EXPECT_EQ(*text, expected.After(upTo));
    }
}

TEST_F(ProfileKillTest, KilledWriterLeavesTheOldOrTheNewWholeText) {
    std::mt19937_64 random(gSeed);
    // A random moment within the writer's first 20 ms of writing: several writes on a disk that
    // flushes slowly, hundreds on a fast one; the kill lands in each step of a write as often as
    // that step's share of the time.
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    ExpectedTexts expected;
    std::uint64_t before = 0;
    int failures = 0;
    int leftovers = 0;
    int trialsWithoutWrite = 0;
    int trials = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int trial = 0; trial < gTrials; ++trial) {
        ++trials;
        Writer writer = StartWriter(file_);
        ASSERT_GT(writer.pid, 0);
        ASSERT_TRUE(AwaitReady(writer)) << "trial " << trial << ": the writer did not start";
        // The wait is the point of the test: it picks the moment of the kill.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(writer.pid, SIGKILL);
        const int status = Reap(writer);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "trial " << trial << ": the writer ended by itself, " << status;

        const auto text = ReadWhole(file_);
        const auto count = text ? profile_sequence::WrittenCount(*text) : std::nullopt;
        const bool whole = count && *count >= before && *text == expected.After(*count);
        if (!whole) {
            ++failures;
            ADD_FAILURE() << "trial " << trial << " (seed " << gSeed << "): after write " << before
                          << " the file is " << (text ? "\n" + *text : std::string("missing"));
            break;  // the sequence cannot go on from a file it cannot place
        }
        if (*count == before) ++trialsWithoutWrite;
        before = *count;
        leftovers += RemoveLeftovers(folder_, file_);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "kill safety: %d trials, %d failures, %llu writes, %d kills before the first "
        "write ended, %d temporary files left, %.1f s, seed %llu\n",
        trials, failures, static_cast<unsigned long long>(before), trialsWithoutWrite, leftovers,
        seconds, static_cast<unsigned long long>(gSeed));
    EXPECT_EQ(failures, 0);
}

// Unmounts the small file system when the test ends.
class SmallDisk {
  public:
    explicit SmallDisk(fs::path at) : at_(std::move(at)) {}
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Mounts a 64 KiB tmpfs in a mount namespace of this process's own, so nothing outside sees
    // it; answers why not when the machine does not allow it.
    std::string Mount() {
        fs::create_directories(at_);
        if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("private mounts: ") + std::strerror(errno);
        if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            return std::string("mount: ") + std::strerror(errno);
        mounted_ = true;
        return {};
    }

  private:
    fs::path at_;
    bool mounted_ = false;
};

TEST(ProfileFullDiskTest, FullDiskKeepsTheOldFileAndWritingGoesOnLater) {
    const fs::path folder = ProcessFolders().Root() / "small-disk";
    SmallDisk disk(folder);
    if (const std::string why = disk.Mount(); !why.empty()) {
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << why
                     << "); the full disk is still covered by the injected failure of "
                        "ProfileFileTest.FailedStepKeepsTheOldFileAndLeavesNoTemporaryFile";
    }
    const std::string path = (folder / "brisko.ini").string();
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Flip", "0", path.c_str()));
    const auto old = ReadWhole(path);
    ASSERT_TRUE(old);

    // Fill the file system to the last byte.
    const fs::path filler = folder / "filler";
    {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("Settings", "XPos", "-4", path.c_str()));
    EXPECT_EQ(ReadWhole(path), old);
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.c_str()), 1u);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 2) << "a temporary file was left on the full disk";

    fs::remove(filler);
    EXPECT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.c_str()), 2u);
}

}  // namespace

int main(int argc, char** argv) {
    ProcessFolders();
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--trials=", 0) == 0) gTrials = std::atoi(arg.c_str() + 9);
        if (arg.rfind("--seed=", 0) == 0) gSeed = std::strtoull(arg.c_str() + 7, nullptr, 10);
    }
    return RUN_ALL_TESTS();
}
