// What the kill-safety tests share: a writer process that rewrites one file in a numbered
// sequence until it is killed, the trial loop that kills it at random moments and checks that
// the file holds the old or the new whole text each time, and a small file system to fill.
// Each test program takes --trials=N and --seed=S (ParseTrialOptions).
#pragma once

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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/test_folders.h"

extern char** environ;

namespace kill_trials {

namespace fs = std::filesystem;

struct Options {
    int trials = 200;
    std::uint64_t seed = std::random_device{}();
};

inline Options& TrialOptions() {
    static Options options;
    return options;
}

// Takes --trials=N and --seed=S from the command line (after gtest has taken its own).
inline void ParseTrialOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--trials=", 0) == 0) TrialOptions().trials = std::atoi(arg.c_str() + 9);
        if (arg.rfind("--seed=", 0) == 0)
            TrialOptions().seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
    }
}

inline std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWhole(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A running writer, with the read end of its standard output.
struct Writer {
    pid_t pid = -1;
    int output = -1;
};

// Starts `program FILE [COUNT]`; the writer prints "ready" before its first write.
inline Writer StartWriter(const char* program, const fs::path& file, const char* count = nullptr) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const std::string path = file.string();
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(path.c_str()),
                    const_cast<char*>(count), nullptr};
    Writer writer;
    if (posix_spawn(&writer.pid, program, &actions, nullptr, argv, environ) != 0) {
        writer.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    writer.output = pipeEnds[0];
    return writer;
}

// Waits (10 s at most) for the writer's "ready".
inline bool AwaitReady(const Writer& writer) {
    pollfd ready{writer.output, POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1) return false;
    char line[8] = {};
    return ::read(writer.output, line, sizeof line - 1) > 0 && std::strncmp(line, "ready", 5) == 0;
}

inline int Reap(Writer& writer) {
    int status = 0;
    ::waitpid(writer.pid, &status, 0);
    ::close(writer.output);
    return status;
}

// Everything in the folder but the file: temporary files a killed writer left.
inline int RemoveLeftovers(const fs::path& folder, const fs::path& file) {
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path() == file) continue;
        ++leftovers;
        fs::remove(entry.path());
    }
    return leftovers;
}

// A numbered sequence of writes: the file's text after write n is known from n alone, and n
// from the file.
struct Sequence {
    // The highest write the text holds (0 for the start text); nothing for a text that is not
    // one of the sequence's.
    std::function<std::optional<std::uint64_t>(const std::string&)> writtenCount;
    // The whole text after write n, asked for with n never falling.
    std::function<std::string(std::uint64_t)> textAfter;
};

// The sequence whose texts `writtenCount` places and whose text after write n is
// `expected.After(n)`.
template <class Expected>
Sequence SequenceOf(std::optional<std::uint64_t> (*writtenCount)(std::string_view),
                    Expected& expected) {
    return {[writtenCount](const std::string& text) { return writtenCount(text); },
            [&expected](std::uint64_t n) { return std::string(expected.After(n)); }};
}

// Each test's own folder, holding the file the writer rewrites with the sequence's start text;
// removed when the test ends.
class TrialFolderTest : public ::testing::Test {
  protected:
    TrialFolderTest(std::string prefix, std::string fileName, std::string_view startText)
        : folder_(ProcessFolders().Root() / (prefix + std::to_string(::getpid()))),
          file_(folder_ / fileName),
          startText_(startText) {}

    void SetUp() override {
        fs::create_directories(folder_);
        WriteWhole(file_, startText_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    fs::path file_;
    std::string_view startText_;
};

// The writer on its own, asked for `count` writes twice, leaves the texts the sequence says:
// the trials compare with the right texts, and the writer goes on from where the file stands.
inline void ExpectWriterFollowsTheSequence(const char* program, const fs::path& file,
                                           const Sequence& sequence) {
    constexpr std::uint64_t kCount = 30;
    for (const std::uint64_t upTo : {kCount, 2 * kCount}) {
        Writer writer = StartWriter(program, file, "30");
        ASSERT_GT(writer.pid, 0);
        ASSERT_TRUE(AwaitReady(writer));
        const int status = Reap(writer);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const auto text = ReadWhole(file);
        ASSERT_TRUE(text);
        EXPECT_EQ(sequence.writtenCount(*text), upTo);
        EXPECT_EQ(*text, sequence.textAfter(upTo));
    }
}

// Starts the writer on `file` (in a folder of its own, holding the sequence's start text) again
// and again, kills it with SIGKILL at a random moment within its first 20 ms of writing, and
// checks each time that the file holds the whole text of the last write or of one after it:
// never a mix, a cut text or no file. Prints the figures under `label`.
inline void ExpectKillsLeaveWholeTexts(const char* label, const char* program,
                                       const fs::path& folder, const fs::path& file,
                                       const Sequence& sequence) {
    const Options& options = TrialOptions();
    std::mt19937_64 random(options.seed);
    // Several writes on a disk that flushes slowly, hundreds on a fast one: the kill lands in
    // each step of a write as often as that step's share of the time.
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    std::uint64_t before = 0;
    int failures = 0;
    int leftovers = 0;
    int trialsWithoutWrite = 0;
    int trials = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int trial = 0; trial < options.trials; ++trial) {
        ++trials;
        Writer writer = StartWriter(program, file);
        ASSERT_GT(writer.pid, 0);
        ASSERT_TRUE(AwaitReady(writer)) << "trial " << trial << ": the writer did not start";
        // The wait is the point of the test: it picks the moment of the kill.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(writer.pid, SIGKILL);
        const int status = Reap(writer);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "trial " << trial << ": the writer ended by itself, " << status;

        const auto text = ReadWhole(file);
        const auto count = text ? sequence.writtenCount(*text) : std::nullopt;
        const bool whole = count && *count >= before && *text == sequence.textAfter(*count);
        if (!whole) {
            ++failures;
            ADD_FAILURE() << "trial " << trial << " (seed " << options.seed << "): after write "
                          << before << " the file is "
                          << (text ? "\n" + *text : std::string("missing"));
            break;  // the sequence cannot go on from a file it cannot place
        }
        if (*count == before) ++trialsWithoutWrite;
        before = *count;
        leftovers += RemoveLeftovers(folder, file);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%s kill safety: %d trials, %d failures, %llu writes, %d kills before the first "
        "write ended, %d temporary files left, %.1f s, seed %llu\n",
        label, trials, failures, static_cast<unsigned long long>(before), trialsWithoutWrite,
        leftovers, seconds, static_cast<unsigned long long>(options.seed));
    EXPECT_EQ(failures, 0);
}

// A 64 KiB tmpfs, unmounted when the test ends.
class SmallDisk {
  public:
    explicit SmallDisk(fs::path at) : at_(std::move(at)) {}
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Mounts it in a mount namespace of this process's own, so nothing outside sees it; answers
    // why not when the machine does not allow it.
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

    // Read-only from now on (true), or writable again; false when the remount failed.
    bool SetReadOnly(bool on) {
        const unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
        return ::mount(nullptr, at_.c_str(), nullptr, flags, "size=64k,mode=0700") == 0;
    }

    // Fills it to the last byte with the file `filler`.
    void Fill(const fs::path& filler) {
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

  private:
    fs::path at_;
    bool mounted_ = false;
};

// How many entries the folder holds.
inline int Entries(const fs::path& folder) {
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    return files;
}

}  // namespace kill_trials
