#pragma once

#include <QString>

// Where the per-model default files live: beside the program, or, when the program's folder cannot be written (an
// installed program), in the user's configuration folder, so a saved default is never silently lost.
class DefaultFileLocation {
public:
    DefaultFileLocation(QString programFolder, QString userFolder);

    // The running program's folder, with Qt's per-user configuration folder as the fallback.
    static DefaultFileLocation standard();

    // The file name of a configuration's defaults: name + "_dft.ini".
    static QString fileName(const QString& configName);

    // Where the default file of configName is written: in the program's folder when a file can be created there,
    // otherwise in the user folder (which is created on demand).
    QString savePath(const QString& configName) const;
    // Where the default file of configName is read or, when there is none, created: savePath, except that while the
    // user folder holds no such file, one placed beside a read-only program (by whoever installed it) is read.
    QString path(const QString& configName) const;

    const QString& programFolder() const { return m_programFolder; }
    const QString& userFolder() const { return m_userFolder; }

private:
    QString writeFolder() const;

    QString m_programFolder;
    QString m_userFolder;
};
