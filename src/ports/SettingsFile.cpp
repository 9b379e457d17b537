/*
 * Reads the settings file at start and tells a missing file apart from one that exists but cannot
 * be read. Only the second kind keeps the file from being saved over.
 */
#include "SettingsFile.h"

#include <QFile>
#include <QFileInfo>

SettingsFile SettingsFile::read(const QString& path) {
    const QFileInfo info(path);
    // A dangling symbolic link fails exists() but passes isSymLink(), so it is reported Unreadable
    // rather than Missing.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!info.isFile())
        return {.state = State::Unreadable, .error = QStringLiteral("not a regular file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {.state = State::Unreadable, .error = file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {.state = State::Unreadable, .error = file.errorString()};
    return {.state = State::Read, .profile = ProfileFile::fromBytes(bytes)};
}
