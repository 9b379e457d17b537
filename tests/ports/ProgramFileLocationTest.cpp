/*
 * Checks where ProgramFileLocation puts its files: beside the program while the program's folder
 * can be written, otherwise, and for system program folders in any case, in a user folder made
 * only when first needed. The fixture gives each test a temporary folder, and a path below a
 * regular file there gives a program folder in which nothing can be created, even by root.
 */
#include "ProgramFileLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProgramFileLocationTest : public testing::Test {
protected:
    // Every path the tests build lies in m_dir, so an invalid temporary folder stops the test
    // before any path is used.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const char* relative) const { return m_dir.filePath(QString::fromLatin1(relative)); }

    // A program folder in which no file can ever be created, whoever runs the test: it would lie inside a regular
    // file.
    QString unwritableFolder() const {
        // Creating the file is enough; it closes when blocker goes out of scope, and the returned
        // folder path lies below it.
        QFile blocker(path("blocker"));
        blocker.open(QIODevice::WriteOnly);
        return blocker.fileName() + QStringLiteral("/program");
    }

    QTemporaryDir m_dir;
};

TEST_F(ProgramFileLocationTest, SettingsFileIsBesideTheProgramWithItsExtensionReplaced) {
    const ProgramFileLocation location(m_dir.path(), path("user"));
    // The part after the last dot is replaced by .ini, or .ini is appended when there is no dot: a
    // name ending in .1.2 keeps .1 and becomes .1.ini.
    const std::pair<const char*, const char*> cases[] = {
        {"duzozar", "duzozar.ini"}, {"Duzozar.exe", "Duzozar.ini"}, {"duzozar.1.2", "duzozar.1.ini"}};
    for (const auto& [program, settings] : cases)
        EXPECT_EQ(portSettingsFilePath(location, path(program)), path(settings)) << program;
    EXPECT_FALSE(QFileInfo::exists(path("user"))) << "the user folder is made only when it is used";
}

TEST_F(ProgramFileLocationTest, EveryFileGoesToTheUserFolderWhenTheProgramsFolderCannotBeWritten) {
    const ProgramFileLocation location(unwritableFolder(), path("config/Duzozar"));

    // The settings file, saved files and writeFolder all resolve to the user folder, and by the
    // end of these calls that folder exists.
    EXPECT_EQ(location.writeFolder(), path("config/Duzozar"));
    EXPECT_EQ(portSettingsFilePath(location, location.programFolder() + QStringLiteral("/duzozar")),
              path("config/Duzozar/duzozar.ini"));
    EXPECT_EQ(location.savePath(QStringLiteral("R410-A_000000_dft.ini")), path("config/Duzozar/R410-A_000000_dft.ini"));
    EXPECT_TRUE(QFileInfo(path("config/Duzozar")).isDir());
}

TEST_F(ProgramFileLocationTest, AnInstalledProgramWritesToTheUserFolderEvenWhereItCould) {
    // Root may create files in /usr/bin; an installed program's files go to the user folder all the same.
    for (const char* installed : {"/usr/bin", "/usr/local/bin/", "/bin", "/usr/lib/duzozar/../../bin"}) {
        // Absolute system folders, with or without a trailing slash and also after .. is resolved,
        // count as installed even where they could be written.
        const ProgramFileLocation location(QString::fromLatin1(installed), path("config/Duzozar"));
        EXPECT_EQ(location.writeFolder(), path("config/Duzozar")) << installed;
    }
    // The location is built before the folder exists, so writability is judged when writeFolder is
    // called, after mkpath.
    const ProgramFileLocation unpacked(path("usr/bin"), path("config/Duzozar"));
    QDir().mkpath(path("usr/bin"));
    EXPECT_EQ(unpacked.writeFolder(), path("usr/bin")) << "a folder merely named like a system one is the program's";
}

} // namespace
