/*
 * Fills FileVersion from four version macros supplied by the build, and formats it in two forms.
 */
#include "ProgramVersion.h"

FileVersion ReadFileVersion() {
    return FileVersion{.major = DUZOZAR_VERSION_MAJOR,
                       .minor = DUZOZAR_VERSION_MINOR,
                       .release = DUZOZAR_VERSION_PATCH,
                       .build = DUZOZAR_VERSION_TWEAK};
}

QString versionText(const FileVersion& version) {
    return QStringLiteral("Version: %1.%2 (build: %3.%4)")
        .arg(version.major)
        .arg(version.minor)
        .arg(version.release)
        .arg(version.build);
}

QString versionNumber(const FileVersion& version) {
    return QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.release).arg(version.build);
}
