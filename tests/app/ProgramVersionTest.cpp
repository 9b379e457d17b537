#include "ProgramVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramVersion, VersionTextShowsMajorMinorThenReleaseBuild) {
    EXPECT_EQ(versionText(FileVersion{.major = 1, .minor = 2, .release = 0, .build = 3}),
              QStringLiteral("Version: 1.2 (build: 0.3)"));
    EXPECT_EQ(versionText(FileVersion{.major = 65535, .minor = 10, .release = 400, .build = 0}),
              QStringLiteral("Version: 65535.10 (build: 400.0)"));
}

struct SettingsPathCase {
    const char* program = "";
    const char* settings = "";
};

class SettingsFilePath : public testing::TestWithParam<SettingsPathCase> {};

TEST_P(SettingsFilePath, ReplacesOrAddsTheExtension) {
    EXPECT_EQ(settingsFilePathFor(QString::fromUtf8(GetParam().program)).toStdString(), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsFilePath,
    testing::Values(SettingsPathCase{.program = "/opt/duzozar/duzozar", .settings = "/opt/duzozar/duzozar.ini"},
                    SettingsPathCase{.program = "C:/Tools/Duzozar.exe", .settings = "C:/Tools/Duzozar.ini"},
                    SettingsPathCase{.program = "/home/op/v1.2/duzozar", .settings = "/home/op/v1.2/duzozar.ini"},
                    SettingsPathCase{.program = "/usr/bin/duzozar.bin.old", .settings = "/usr/bin/duzozar.bin.ini"}));

} // namespace
