// Profile files on disk: keys set in place, other lines kept, the file replaced whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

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
