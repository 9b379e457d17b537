#include "DefaultFileLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Permission bits say nothing about read-only mounts or a program run by root; creating a file does.
bool canCreateFilesIn(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".duzozar-probe-XXXXXX")));
    return probe.open();
}

} // namespace

DefaultFileLocation::DefaultFileLocation(QString programFolder, QString userFolder)
    : m_programFolder(std::move(programFolder)), m_userFolder(std::move(userFolder)) {}

DefaultFileLocation DefaultFileLocation::standard() {
    return DefaultFileLocation(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString DefaultFileLocation::fileName(const QString& configName) {
    return configName + QStringLiteral("_dft.ini");
}

QString DefaultFileLocation::writeFolder() const {
    if (canCreateFilesIn(m_programFolder))
        return m_programFolder;
    QDir().mkpath(m_userFolder);
    return m_userFolder;
}

QString DefaultFileLocation::savePath(const QString& configName) const {
    return QDir(writeFolder()).filePath(fileName(configName));
}

QString DefaultFileLocation::path(const QString& configName) const {
    const QString saved = savePath(configName);
    const QString beside = QDir(m_programFolder).filePath(fileName(configName));
    return QFileInfo::exists(saved) || !QFileInfo::exists(beside) ? saved : beside;
}
