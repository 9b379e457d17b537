/*
 * Checks the two text forms of a FileVersion: versionText shows major.minor, then release.build as
 * the build, and versionNumber joins all four fields with dots in declaration order.
 */
#include "ProgramVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramVersion, VersionTextShowsMajorMinorThenReleaseBuild) {
    EXPECT_EQ(versionText(FileVersion{.major = 1, .minor = 2, .release = 0, .build = 3}),
              QStringLiteral("Version: 1.2 (build: 0.3)"));
    EXPECT_EQ(versionText(FileVersion{.major = 65535, .minor = 10, .release = 400, .build = 0}),
              QStringLiteral("Version: 65535.10 (build: 400.0)"));
}

TEST(ProgramVersion, VersionNumberGivesAllFourInOrder) {
    EXPECT_EQ(versionNumber(FileVersion{.major = 1, .minor = 2, .release = 0, .build = 3}), QStringLiteral("1.2.0.3"));
    EXPECT_EQ(versionNumber(FileVersion{.major = 65535, .minor = 10, .release = 400, .build = 0}),
              QStringLiteral("65535.10.400.0"));
}

} // namespace
