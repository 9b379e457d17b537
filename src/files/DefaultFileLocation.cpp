/*
 * Turns a configuration name into its default file name, name + "_dft.ini", and lets
 * ProgramFileLocation choose the folder for reading and for writing.
 */
#include "DefaultFileLocation.h"

DefaultFileLocation::DefaultFileLocation(QString programFolder, QString userFolder)
    : m_location(std::move(programFolder), std::move(userFolder)) {}

DefaultFileLocation::DefaultFileLocation(ProgramFileLocation location) : m_location(std::move(location)) {}

DefaultFileLocation DefaultFileLocation::standard() {
    return DefaultFileLocation(ProgramFileLocation::standard());
}

QString DefaultFileLocation::fileName(const QString& configName) {
    // For example, "R412" gives "R412_dft.ini".
    return configName + QStringLiteral("_dft.ini");
}

QString DefaultFileLocation::savePath(const QString& configName) const {
    return m_location.savePath(fileName(configName));
}

QString DefaultFileLocation::path(const QString& configName) const {
    return m_location.path(fileName(configName));
}
