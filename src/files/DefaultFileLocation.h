#pragma once

#include "ProgramFileLocation.h"

#include <QString>

// Where the per-model default files live: by the program's rule for its own files (ProgramFileLocation), beside the
// program or, when its folder cannot be written (an installed program), in the user's configuration folder, so a
// saved default is never silently lost.
class DefaultFileLocation {
public:
    DefaultFileLocation(QString programFolder, QString userFolder);

    // The running program's folder, with the user's configuration folder as the fallback.
    static DefaultFileLocation standard();

    // The file name of a configuration's defaults: name + "_dft.ini".
    static QString fileName(const QString& configName);

    // Where the default file of configName is written.
    QString savePath(const QString& configName) const;
    // Where the default file of configName is read or, when there is none, created (see ProgramFileLocation::path).
    QString path(const QString& configName) const;

    const QString& programFolder() const { return m_location.programFolder(); }
    const QString& userFolder() const { return m_location.userFolder(); }

private:
    explicit DefaultFileLocation(ProgramFileLocation location);

    ProgramFileLocation m_location;
};
