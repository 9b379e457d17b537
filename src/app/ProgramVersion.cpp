/*
 * Gives the program's version from build macros, its display text, and the path of the settings
 * file beside the program.
 */
#include "ProgramVersion.h"

#include <QDir>
#include <QFileInfo>

FileVersion ReadFileVersion() {
    return FileVersion{.major = DUZOZAR_VERSION_MAJOR,
                       .minor = DUZOZAR_VERSION_MINOR,
                       .release = DUZOZAR_VERSION_PATCH,
                       .build = DUZOZAR_VERSION_TWEAK};
}

QString versionText(const FileVersion& version) {
    // A version of 1, 2, 3, 4 reads "Version: 1.2 (build: 3.4)".
    return QStringLiteral("Version: %1.%2 (build: %3.%4)")
        .arg(version.major)
        .arg(version.minor)
        .arg(version.release)
        .arg(version.build);
}

QString settingsFilePathFor(const QString& programFilePath) {
    const QFileInfo program(programFilePath);
    const QString name = program.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "prog.exe" gives "prog.ini"; a name whose only dot leads, like ".prog", is kept whole:
    // ".prog.ini".
    const QString base = dot > 0 ? name.left(dot) : name;
    return QDir(program.path()).filePath(base + QStringLiteral(".ini"));
}
