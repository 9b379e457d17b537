#pragma once

#include <QString>
#include <QtGlobal>

// The program's version as four numbers. On Linux there is no version resource in the program file; the version is
// set once in the build (the project version) and compiled in.
struct FileVersion {
    quint16 major = 0;
    quint16 minor = 0;
    quint16 release = 0;
    quint16 build = 0;
};

// The running program's own version: major, minor, release and build.
FileVersion ReadFileVersion();

// "Version: major.minor (build: release.build)", the form the operator sees in the splash and the about box.
QString versionText(const FileVersion& version);

// "major.minor.release.build", the form of the package's version and of the programs' --version.
QString versionNumber(const FileVersion& version);
