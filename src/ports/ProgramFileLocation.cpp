#include "ProgramFileLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Permission bits say nothing about read-only mounts or a program run by root; creating a file does.
bool canCreateFilesIn(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".duzozar-probe-XXXXXX")));
    return probe.open();
}

// The folders an installed program lives in are shared by every program on the machine: files of ours do not belong
// there, even where they could be created (a program run by root).
bool isSystemProgramFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    for (const QString& system : {QStringLiteral("/usr"), QStringLiteral("/bin"), QStringLiteral("/sbin")}) {
        if (clean == system || clean.startsWith(system + u'/'))
            return true;
    }
    return false;
}

} // namespace

ProgramFileLocation::ProgramFileLocation(QString programFolder, QString userFolder)
    : m_programFolder(std::move(programFolder)), m_userFolder(std::move(userFolder)) {}

ProgramFileLocation ProgramFileLocation::standard() {
    return ProgramFileLocation(QCoreApplication::applicationDirPath(),
                               QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(QStringLiteral("Duzozar")));
}

QString ProgramFileLocation::writeFolder() const {
    if (!isSystemProgramFolder(m_programFolder) && canCreateFilesIn(m_programFolder))
        return m_programFolder;
    QDir().mkpath(m_userFolder);
    return m_userFolder;
}

QString ProgramFileLocation::savePath(const QString& fileName) const {
    return QDir(writeFolder()).filePath(fileName);
}

QString ProgramFileLocation::path(const QString& fileName) const {
    const QString saved = savePath(fileName);
    const QString beside = QDir(m_programFolder).filePath(fileName);
    return QFileInfo::exists(saved) || !QFileInfo::exists(beside) ? saved : beside;
}

QString portSettingsFilePath(const ProgramFileLocation& location, const QString& programPath) {
    return location.savePath(QFileInfo(programPath).completeBaseName() + QStringLiteral(".ini"));
}
