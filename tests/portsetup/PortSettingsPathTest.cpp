/*
 * These tests check how portSettingsFilePath picks the settings file. It normally goes beside the
 * program, with the program's last extension replaced by ".ini". When the program's folder cannot
 * be used, it goes into the given fallback folder, and that folder is created only in this case.
 */
#include "PortSettingsPath.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PortSettingsPath, BesideTheProgramWithItsExtensionReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each pair is a program name and the settings name expected beside it. "duzozar.1.2" becoming
    // "duzozar.1.ini" shows that only the last suffix is replaced.
    const std::pair<const char*, const char*> cases[] = {
        {"duzozar", "duzozar.ini"}, {"Duzozar.exe", "Duzozar.ini"}, {"duzozar.1.2", "duzozar.1.ini"}};
    for (const auto& [program, settings] : cases) {
        EXPECT_EQ(portSettingsFilePath(dir.filePath(QString::fromLatin1(program)), dir.filePath(QStringLiteral("cfg"))),
                  dir.filePath(QString::fromLatin1(settings)))
            << program;
    }
    // The fallback path was passed but never needed, so nothing may exist there.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("cfg"))))
        << "the fallback folder is made only when used";
}

TEST(PortSettingsPath, InTheFallbackFolderWhenTheProgramsFolderCannotBeWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fallback = dir.filePath(QStringLiteral("config/Duzozar"));

    // The "gone" folder is never created, so the settings file cannot go beside the program.
    const QString path = portSettingsFilePath(dir.filePath(QStringLiteral("gone/duzozar")), fallback);

    EXPECT_EQ(path, QDir(fallback).filePath(QStringLiteral("duzozar.ini")));
    // The fallback folder now exists, including its "config" parent, which was not made
    // beforehand.
    EXPECT_TRUE(QFileInfo(fallback).isDir());
}

} // namespace
