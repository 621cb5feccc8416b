// Profile files on disk: keys set in place, other lines kept, the file replaced whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib/initext/atomic_file.h"
#include "platform/profile.h"
#include "platform/qt/qt_backend.h"
#include "tests/platform/profile_operations_case.h"
#include "tests/support/test_folders.h"

namespace {

// A file's bytes, put and got as the system names the file.
void Put(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(file << text);
}

std::string Get(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ProfileFileTest, WritesKeepOtherLinesAndReadBack) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("brisko.ini")).toLocal8Bit();
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 1, path.constData()), 1u);  // no file

    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.constData()));
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Flip", "0", path.constData()));
    ASSERT_TRUE(WritePrivateProfileStringA("x axis", "AXIS", "3", path.constData()));
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 1, path.constData()), 3u);
    char value[8];
    EXPECT_EQ(
        GetPrivateProfileStringA("X Axis", "Flip", "?", value, sizeof value, path.constData()), 1u);
    EXPECT_STREQ(value, "0");
    EXPECT_EQ(GetPrivateProfileStringA("Y Axis", "Flip", "dflt", value, 3, path.constData()), 2u);
    EXPECT_STREQ(value, "df");
    // Nothing but the file itself is left in the folder: no temporary files.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("brisko.ini")});

    const QByteArray missingFolder =
        folder.filePath(QStringLiteral("gone/brisko.ini")).toLocal8Bit();
    EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Axis", "2", missingFolder.constData()));
}

TEST(ProfileFileTest, ReadsAndWritesAsTheHeadlessBackendDoes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CheckProfileOperationsKeepTheTextRules(
        folder.filePath(QStringLiteral("brisko.ini")).toStdString(), Put, Get);
}

TEST(ProfileFileTest, TooLargeFileIsNeitherReadNorWrittenAsTheHeadlessBackendDoes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CheckTooLargeFileIsNeitherReadNorWritten(
        folder.filePath(QStringLiteral("brisko.ini")).toStdString(), Put, Get);
}

// Reads take the file as it is now, also when another program changed its bytes in place and
// gave it back its size and time, and after a write of our own.
TEST(ProfileFileTest, ReadsSeeTheFileAsItIsNow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("brisko.ini")).toStdString();
    Put(path, "[S]\nA=1\n");
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, path.c_str()), 1u);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    Put(path, "[S]\nA=2\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, path.c_str()), 2u);
    Put(path, "[S]\nA=33\n");
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, path.c_str()), 33u);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "4", path.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, path.c_str()), 4u);
    ::unlink(path.c_str());
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, path.c_str()), 7u);
}

// Names are bytes: a program folder whose name is not UTF-8 keeps its settings, in that folder.
TEST(ProfileFileTest, FolderNamedInBytesThatAreNotUtf8KeepsItsSettings) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string programFolder = folder.path().toStdString() + "/\xff\xfe";
    ASSERT_EQ(::mkdir(programFolder.c_str(), 0700), 0);
    const std::string moved = (ProcessFolders().Program() / "doz").string();
    dozqt::SetModulePath(programFolder + "/doz");
    char module[4096];
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    dozqt::SetModulePath(moved);
    EXPECT_EQ(std::string(module, length), programFolder + "/doz");

    const std::string path = programFolder + "/brisko.ini";
    Put(path, "[X Axis]\nAxis=2\n");
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.c_str()), 2u);
    EXPECT_TRUE(WritePrivateProfileStringA("X Axis", "Flip", "1", path.c_str()));
    EXPECT_EQ(Get(path), "[X Axis]\nAxis=2\nFlip=1\n");
    // Nothing went to a folder of some other, decoded name.
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(folder.path().toStdString())) {
        names.push_back(entry.path().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{programFolder, path}));
}

// A settings file's lock is seen by every other open of its lock file, in another process too,
// until its holder lets it go or ends, however it ends; a lock file left behind stops nobody.
TEST(ProfileLockTest, OthersSeeTheLockUntilItsHolderLetsGoOrIsKilled) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("brisko.ini")).toStdString();
    const std::string lockFile = path + ".lock";
    // Whether another open of the lock file, as another process makes one, can lock it.
    const auto othersCanLock = [&] {
        const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return locked;
    };

    ASSERT_TRUE(dozLockProfile(path.c_str()));
    EXPECT_TRUE(dozLockProfile(path.c_str()));  // held already
    EXPECT_FALSE(othersCanLock());
    dozUnlockProfile(path.c_str());
    EXPECT_TRUE(othersCanLock());

    // A child takes the lock, says so through a pipe and waits to be killed.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char taken = dozLockProfile(path.c_str()) ? 'y' : 'n';
        if (::write(pipe[1], &taken, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(pipe[1]);
    char taken = 0;
    const bool told = ::read(pipe[0], &taken, 1) == 1;
    ::close(pipe[0]);
    const BOOL whileTheChildHoldsIt = dozLockProfile(path.c_str());
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(told);
    EXPECT_EQ(taken, 'y');
    EXPECT_FALSE(whileTheChildHoldsIt);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(lockFile)));
    EXPECT_TRUE(dozLockProfile(path.c_str()));
    dozUnlockProfile(path.c_str());
}

// Makes a file unreadable for as long as it lives: by its mode, and when the test runs as root
// (whom modes do not stop) by checking file access as an ordinary user that owns the folder.
class Unreadable {
  public:
    Unreadable(const QByteArray& folder, const QByteArray& file) : file_(file) {
        ::chmod(file.constData(), S_IWUSR);
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            owned_ = ::chown(folder.constData(), kNobody, kNobody) == 0 &&
                     ::chown(file.constData(), kNobody, kNobody) == 0;
            ::setfsuid(kNobody);
        }
    }
    ~Unreadable() {
        if (::geteuid() == 0) ::setfsuid(0);
        ::chmod(file_.constData(), S_IRUSR | S_IWUSR);
    }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;
    bool Owned() const { return ::geteuid() != 0 || owned_; }

  private:
    QByteArray file_;
    bool owned_ = false;
};

TEST(ProfileFileTest, WriteToAFileItCannotReadFailsAndLeavesIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("brisko.ini")).toLocal8Bit();
    const QByteArray text = "[X Axis]\nAxis=2\n; the operator's note\n";
    {
        QFile file(QString::fromLocal8Bit(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }
    {
        const Unreadable unreadable(folder.path().toLocal8Bit(), path);
        ASSERT_TRUE(unreadable.Owned());
        ASSERT_FALSE(QFile(QString::fromLocal8Bit(path)).open(QIODevice::ReadOnly));
        EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Flip", "1", path.constData()));
        EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.constData()), 7u);
    }
    QFile file(QString::fromLocal8Bit(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), text.toStdString());
}

// Makes a folder read-only for as long as it is on: by its mode, and when the test runs as root
// (whom modes do not stop) by checking file access as an ordinary user that owns the folder and
// its files, so that only the folder's mode stops a write.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const QString& folder) : folder_(folder.toLocal8Bit()) {}
    ~ReadOnlyFolder() { Set(false); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    void Set(bool on) {
        if (!on) {
            if (::geteuid() == 0) ::setfsuid(0);
            ::chmod(folder_.constData(), S_IRWXU);
            return;
        }
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            ASSERT_EQ(::chown(folder_.constData(), kNobody, kNobody), 0);
            for (const QString& name :
                 QDir(QString::fromLocal8Bit(folder_)).entryList(QDir::Files)) {
                const QByteArray file = folder_ + "/" + name.toLocal8Bit();
                ASSERT_EQ(::chown(file.constData(), kNobody, kNobody), 0);
            }
        }
        ASSERT_EQ(
            ::chmod(folder_.constData(), S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH),
            0);
        if (::geteuid() == 0) ::setfsuid(65534);
    }

  private:
    QByteArray folder_;
};

TEST(ProfileFileTest, ReadOnlyFolderRefusesWritesAsTheHeadlessBackendDoes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ReadOnlyFolder readOnly(folder.path());
    const std::string path = folder.filePath(QStringLiteral("brisko.ini")).toStdString();
    CheckReadOnlyWritesFailAndKeepTheFile(path, Put, Get, [&](bool on) { readOnly.Set(on); });

    // A write that would not change the text answers as a rewrite would.
    readOnly.Set(true);
    EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Axis", "3", path.c_str()));
    readOnly.Set(false);

    // A file that is not there yet is not made, and nothing else is left in the folder.
    const QByteArray other = folder.filePath(QStringLiteral("other.ini")).toLocal8Bit();
    readOnly.Set(true);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "1", other.constData()));
    readOnly.Set(false);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("brisko.ini")});
}

// An installed program's folder cannot be written: the user's own copy is made in the user's
// configuration folder, from the file beside the program, once.
TEST(ProfileFileTest, UserCopyLivesInTheConfigurationFolderAndIsMadeOnce) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string beside = folder.filePath(QStringLiteral("brisko.ini")).toStdString();
    Put(beside, "[X Axis]\r\nMaxTravel=555\r\n");
    {
        ReadOnlyFolder readOnly(folder.path());
        readOnly.Set(true);
        EXPECT_FALSE(dozProfileFolderWritable(beside.c_str()));
    }
    EXPECT_TRUE(dozProfileFolderWritable(beside.c_str()));

    const std::filesystem::path home = ProcessFolders().Config() / "doz";
    std::filesystem::remove_all(home);
    char own[260];
    const std::string expected = (home / "brisko.ini").string();
    EXPECT_EQ(dozUserProfilePath("brisko.ini", own, 8), 0u);  // does not fit
    ASSERT_EQ(dozUserProfilePath("brisko.ini", own, sizeof own), expected.size());
    EXPECT_EQ(std::string(own), expected);
    EXPECT_TRUE(std::filesystem::is_directory(home));

    EXPECT_FALSE(CopyFileA((beside + ".missing").c_str(), own, TRUE));
    EXPECT_FALSE(std::filesystem::exists(expected));
    ASSERT_TRUE(CopyFileA(beside.c_str(), own, TRUE));
    EXPECT_EQ(Get(expected), "[X Axis]\r\nMaxTravel=555\r\n");
    Put(beside, "[X Axis]\nMaxTravel=999\n");
    EXPECT_FALSE(CopyFileA(beside.c_str(), own, TRUE));
    EXPECT_EQ(Get(expected), "[X Axis]\r\nMaxTravel=555\r\n");
    EXPECT_TRUE(CopyFileA(beside.c_str(), own, FALSE));
    EXPECT_EQ(Get(expected), "[X Axis]\nMaxTravel=999\n");
}

// A read-only file is not replaced, though its folder would allow it; nor is it when the value is
// already the one stored.
TEST(ProfileFileTest, ReadOnlyFileRefusesWritesAndKeepsItsText) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("brisko.ini")).toLocal8Bit();
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "1", path.constData()));
    {
        ReadOnlyFolder asOwner(folder.path());  // as an ordinary user who owns folder and file
        asOwner.Set(true);
        ASSERT_EQ(::chmod(folder.path().toLocal8Bit().constData(), S_IRWXU), 0);
        ASSERT_EQ(::chmod(path.constData(), S_IRUSR), 0);
        EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.constData()));
        EXPECT_FALSE(WritePrivateProfileStringA("X Axis", "Axis", "1", path.constData()));
    }
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 7, path.constData()), 1u);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("brisko.ini")});
}

// A step of the write that fails (the text into the temporary file, as on a full disk; or the
// rename of the temporary file written whole) leaves the old file whole or still missing, removes
// the temporary file and answers FALSE; the next write goes through.
TEST(ProfileFileTest, FailedStepKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const QByteArray old = "[X Axis]\nAxis=2\n\n[Settings]\nXPos=100\n";
    enum class Step { Write, Rename };
    const struct {
        Step step;
        bool fileThere;
    } cases[] = {
        {Step::Write, true},
        {Step::Rename, true},
        {Step::Write, false},
        {Step::Rename, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << static_cast<int>(c.step) << ", file "
                                          << (c.fileThere ? "there" : "missing"));
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString name = folder.filePath(QStringLiteral("brisko.ini"));
        const QByteArray path = name.toLocal8Bit();
        if (c.fileThere) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(old), old.size());
        }
        int failed = 0;
        initext::ReplaceFileFaults faults;
        if (c.step == Step::Write) {
            faults.write = [&](int, const char*, std::size_t) -> long {
                ++failed;
                errno = ENOSPC;
                return -1;
            };
        } else {
            faults.failRename = [&] {
                ++failed;
                return true;
            };
        }
        initext::SetReplaceFileFaults(faults);
        EXPECT_FALSE(WritePrivateProfileStringA("Settings", "XPos", "-4", path.constData()));
        EXPECT_FALSE(WritePrivateProfileStringA("Y Axis", "Axis", "1", path.constData()));
        initext::SetReplaceFileFaults({});
        EXPECT_EQ(failed, 2);

        const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        if (c.fileThere) {
            EXPECT_EQ(files, QStringList{QStringLiteral("brisko.ini")});
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), old);
        } else {
            EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_TRUE(WritePrivateProfileStringA("Settings", "XPos", "-4", path.constData()));
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("Settings", "XPos", 0, path.constData())),
                  -4);
    }
}

// A write that would leave the text as it is does not replace the file.
TEST(ProfileFileTest, UnchangedValueLeavesTheFileUntouched) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("brisko.ini")).toLocal8Bit();
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "1", path.constData()));
    // A second name for the file: it stays the file's as long as the file is not replaced.
    const QByteArray link = folder.filePath(QStringLiteral("link")).toLocal8Bit();
    ASSERT_EQ(::link(path.constData(), link.constData()), 0);
    struct stat info {};
    EXPECT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "1", path.constData()));
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
    EXPECT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.constData()));
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u);  // replaced by the renamed temporary file
}

// The new file takes the old one's permissions; a new file gets what the process's mask leaves.
TEST(ProfileFileTest, WriteKeepsTheFilesPermissions) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("brisko.ini")).toLocal8Bit();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "1", path.constData()));
    struct stat info {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("X Axis", "Axis", "2", path.constData()));
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(GetPrivateProfileIntA("X Axis", "Axis", 0, path.constData()), 2u);
}

// Tests take the program file to live in their own folder, so the settings file beside it is
// theirs; otherwise the path is the real program file's.
TEST(ProfileFileTest, ModulePathIsTheProgramFileUnlessMoved) {
    char path[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    const std::string moved = (ProcessFolders().Program() / "doz").string();
    EXPECT_EQ(path, moved);
    char tiny[4];
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 0u);
    EXPECT_EQ(std::strlen(tiny), 3u);

    dozqt::SetModulePath("");
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    dozqt::SetModulePath(moved);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(QString::fromLocal8Bit(path), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));
}

}  // namespace
