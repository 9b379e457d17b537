#pragma once

#include "DefaultFileLocation.h"
#include "ProfileFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class OperatorDialogs;
class ParameterStore;
struct TDarizState;

// How a configuration file read ended.
enum class ParameterFileRead {
    // The identity matched and every key was put into the configuration.
    Loaded,
    // Not a file of the expected model and firmware version (or no configuration file at all); nothing changed.
    Refused,
    // A daily log time was not a time: the operator has been told, the keys after it keep their factory values.
    Stopped,
};

// A key of a configuration file whose value did not go into the configuration as the file holds it.
struct FileKeyFinding {
    enum class Problem {
        // Not in the file: the control took the key's read default.
        Missing,
        // No number where the pages hold one: the control took the key's read default, or a text control kept it.
        NotANumber,
        // A number outside what the pages accept: the control took the nearest accepted value (the read default for
        // one beyond the integers of the files), or a text control kept it.
        OutOfRange,
    };

    QString control{};
    QString section{};
    QString key{};
    Problem problem = Problem::Missing;
    // The value as the file holds it; empty when the key is missing.
    QString fileValue{};
    // What the pages accept, as "0..255"; empty for a missing key.
    QString accepted{};
    // The value the configuration holds now.
    QString taken{};
};

// Configuration files (.qcf), the per-model default files, the factory configuration and the text exports, on a
// configuration store. Values go in through the store, so every value put in runs the same change handling as an
// operator's edit; the window and the command-line tool write byte-identical files from the same configuration.
class ParameterFiles {
public:
    // What the files need from their surroundings; the tests supply folders and a fixed clock.
    struct Environment {
        DefaultFileLocation defaults{QString(), QString()};
        // The program's settings file. Its [Factory] Password key, when present, replaces the built-in factory
        // password.
        QString settingsFilePath{};
        // "Version: ..." as the main window shows it (VersionText); read whenever a file is written.
        std::function<QString()> versionText{};
        // The local date and time; the system clock when not given.
        std::function<QDateTime()> now{};
        // How written files are flushed to the storage.
        StorageFlush flush{};
    };

    // A configuration file is two or three kilobytes. Comments and foreign sections may make one larger, but no real
    // file comes near a mebibyte; anything beyond is not a configuration file, and looking up every key in it would
    // only cost time. Larger files are refused unread.
    static constexpr qint64 LargestFile = 1024 * 1024;

    // Default files beside the program (user configuration folder as fallback), the system clock.
    static Environment standardEnvironment(const QString& settingsFilePath, std::function<QString()> versionText);

    ParameterFiles(TDarizState& state, ParameterStore& store, OperatorDialogs& dialogs, Environment environment);

    // Writes the configuration to path: header, [MODEL] with the identity name, then every section;
    // [LINEARISATION] only for R412 names; default files (isDefault) without the bus settings and the password and
    // identity texts. The key column is 15 characters wide, followed by separator. The file is replaced only once it
    // was written completely; false when it could not be, with the system's reason in errorText when given.
    bool WriteParameterFile(const QString& path, const QString& name, const QString& separator, bool isDefault,
                            QString* errorText = nullptr);
    // The bytes WriteParameterFile writes, for a file that goes elsewhere (standard output).
    QByteArray parameterFileBytes(const QString& name, const QString& separator, bool isDefault) const;
    // Reads path into the configuration if its [MODEL] ID equals expectedName: factory values first, then every key
    // in file order. With isDefault the bus settings and the four identity texts get the default-file values
    // instead. LoadingValues is set while the values go in and is always cleared again. findings, when given,
    // receives in file order each key that files of expectedName carry but this one lacks, and each value that is
    // no number or one outside what the pages accept (see ParameterRules::acceptedRange), with what was taken
    // instead.
    ParameterFileRead ReadParameterFile(const QString& path, const QString& expectedName, bool isDefault,
                                        QList<FileKeyFinding>* findings = nullptr);

    // Puts the factory configuration in; the conversion question is asked unless LoadingValues is set.
    void SetFactoryValues();
    // Loads the default file of name, creating it from the factory values when there is none.
    ParameterFileRead loadDefault(const QString& name);
    // Writes the configuration as the default file of name; on failure errorText, when given, receives the reason.
    bool SaveDefaultFile(const QString& name, QString* errorText = nullptr);
    // The file the default configuration of name is read from or would be created as.
    QString defaultFilePath(const QString& name) const;

private:
    QString factoryPassword() const;
    ProfileTextWriter parameterFileText(const QString& name, const QString& separator, bool isDefault) const;

    TDarizState& m_state;
    ParameterStore& m_store;
    OperatorDialogs& m_dialogs;
    Environment m_environment;
};
