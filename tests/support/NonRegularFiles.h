#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Names that are no regular files, for the tests that saves leave them as they are.

// A FIFO at path; false when the system refused one.
inline bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A character device a save may be tried on without harm. As root: a null device made in folder, since a save that
// wrongly went through would replace the system's /dev/null. Otherwise /dev/null itself, which the system does not
// let anyone else replace. Empty when neither is safe (root without the right to make device nodes).
inline QString harmlessCharacterDevice(const QString& folder) {
    if (::geteuid() != 0)
        return QStringLiteral("/dev/null");
    const QString path = QDir(folder).filePath(QStringLiteral("null"));
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : QString();
}

// The kind of file at path, following symbolic links, as stat's file type bits; 0 when there is nothing.
inline mode_t fileType(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}
