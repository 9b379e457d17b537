#pragma once

#include <QString>

// Where the program keeps files of its own (the port settings file, the per-model default files): beside the program
// while files can be created in its folder, otherwise in the user's configuration folder (an installed program). The
// window, its default files and the command-line tool all place their files by this one rule, so they agree on them.
class ProgramFileLocation {
public:
    ProgramFileLocation(QString programFolder, QString userFolder);

    // The running program's folder, with the per-user folder of Duzozar (~/.config/Duzozar) as the fallback. The
    // fallback does not depend on the running program's name, so the window and duzozar-cli share it.
    static ProgramFileLocation standard();

    // The folder files are written to: the program's folder when a file can be created there, otherwise the user
    // folder, which is then created.
    QString writeFolder() const;
    // Where fileName is written.
    QString savePath(const QString& fileName) const;
    // Where fileName is read: savePath, except that while the user folder holds no such file, one placed beside a
    // read-only program (by whoever installed it) is read.
    QString path(const QString& fileName) const;

    const QString& programFolder() const { return m_programFolder; }
    const QString& userFolder() const { return m_userFolder; }

private:
    QString m_programFolder;
    QString m_userFolder;
};

// The port settings file of a program: its file name with the extension replaced by ".ini" (duzozar gives
// duzozar.ini), in the write folder of location. The command-line tool passes the window program's name, so that it
// reads the window's file.
QString portSettingsFilePath(const ProgramFileLocation& location, const QString& programPath);
