// Profile files on disk: keys set in place, other lines kept, the file replaced whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/qt/qt_backend.h"
#include "tests/platform/profile_operations_case.h"
#include "tests/support/test_folders.h"

namespace {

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
        folder.filePath(QStringLiteral("brisko.ini")).toStdString(),
        [](const std::string& path, const std::string& text) {
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.data(), static_cast<qint64>(text.size()));
        },
        [](const std::string& path) {
            QFile file(QString::fromStdString(path));
            return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
        });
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
