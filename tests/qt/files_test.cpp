// Profile files on disk: keys set in place, other lines kept, the file replaced whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "platform/profile.h"
#include "tests/platform/profile_operations_case.h"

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

TEST(ProfileFileTest, ModulePathIsTheProgramFile) {
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));
    char tiny[4];
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 0u);
    EXPECT_EQ(std::strlen(tiny), 3u);
}

}  // namespace
