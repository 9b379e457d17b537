/*
 * Works out where the port settings file lives: beside the program when that spot can be written,
 * otherwise in a fallback folder that is created on demand.
 */
#include "PortSettingsPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString portSettingsFilePath(const QString& programPath, const QString& fallbackDir) {
    const QFileInfo program(programPath);
    const QString fileName = program.completeBaseName() + QStringLiteral(".ini");
    const QFileInfo beside(program.dir().filePath(fileName));
    // A file already there must itself be writable, and a file not yet made only needs a writable
    // folder; for example, C:/Apps/meter.exe gives C:/Apps/meter.ini.
    const bool writable = beside.exists() ? beside.isWritable() : QFileInfo(beside.absolutePath()).isWritable();
    if (writable)
        return beside.absoluteFilePath();
    QDir().mkpath(fallbackDir);
    return QDir(fallbackDir).filePath(fileName);
}

QString defaultPortSettingsFilePath() {
    return portSettingsFilePath(QCoreApplication::applicationFilePath(),
                                QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}
