#pragma once

#include "DefaultFileLocation.h"
#include "OperatorDialogs.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class ParameterPages;
class QWidget;
struct TDarizState;

// How a configuration file read ended.
enum class ParameterFileRead {
    // The identity matched and every key was put into its control.
    Loaded,
    // Not a file of the expected model and firmware version (or no configuration file at all); nothing changed.
    Refused,
    // A daily log time was not a time: the operator has been told, the keys after it keep their factory values.
    Stopped,
};

// Configuration files, the default and factory configurations and the save/export commands of the main window. The
// parameter pages hold the configuration; this reads and writes them through the pages' access functions, so every
// value put in runs the same change handling as an operator's edit.
class ConfigurationFiles : public QObject {
    Q_OBJECT

public:
    // What the commands need from their surroundings; the tests supply folders and a fixed clock.
    struct Environment {
        DefaultFileLocation defaults{QString(), QString()};
        // The program's settings file. Its [Factory] Password key, when present, replaces the built-in factory
        // password.
        QString settingsFilePath{};
        // "Version: ..." as the main window shows it (VersionText); read whenever a file is written.
        std::function<QString()> versionText{};
        // The local date and time; the system clock when not given.
        std::function<QDateTime()> now{};
    };

    // Default files beside the program (user configuration folder as fallback), the system clock.
    static Environment standardEnvironment(const QString& settingsFilePath, std::function<QString()> versionText);

    // window is the main window: it owns the save/export dialogs and centres them.
    ConfigurationFiles(QWidget* window, TDarizState& state, ParameterPages& pages, OperatorDialogs& dialogs,
                       Environment environment, QObject* parent = nullptr);

    // Writes the pages to path: header, [MODEL] with the identity name, then every section; [LINEARISATION] only for
    // R412 names; default files (isDefault) without the bus settings and the password and identity texts. The key
    // column is 15 characters wide, followed by separator. The file is replaced only once it was written completely;
    // false when it could not be, with the system's reason in errorText when given.
    bool WriteParameterFile(const QString& path, const QString& name, const QString& separator, bool isDefault,
                            QString* errorText = nullptr);
    // Reads path into the pages if its [MODEL] ID equals expectedName: factory values first, then every key in file
    // order. With isDefault the bus settings and the four identity texts get the default-file values instead.
    // LoadingValues is set while the values go in and is always cleared again.
    ParameterFileRead ReadParameterFile(const QString& path, const QString& expectedName, bool isDefault);

    // Puts the factory configuration into the pages; the conversion question is asked unless LoadingValues is set.
    void SetFactoryValues();
    // Loads the default file of name, creating it from the factory values when there is none. True when loaded.
    bool LoadDefaultFile(const QString& name);
    // Writes the pages as the default file of name; on failure errorText, when given, receives the system's reason.
    bool SaveDefaultFile(const QString& name, QString* errorText = nullptr);
    // The file the default configuration of name is read from or would be created as.
    QString defaultFilePath(const QString& name) const;

    // Handlers of the main window's buttons.
    void LoadConfigButtonClick();
    void FactoryConfigButtonClick();
    void LoadDefaultButtonClick();
    void SaveDefaultButtonClick();
    // "Save Config.": opens a new save/export dialog (not modal).
    void SaveConfigButtonNewClick();
    // Closes the open save/export dialogs: once no model is selected, a save would write a file without identity
    // that no later load accepts.
    void closeSaveExportDialogs();
    // The save command: asks for the file in SaveDialog1 and writes it with the separator of its default extension.
    void SaveConfigButtonClick();

    // The settings of the open and save dialogs; the save/export dialog sets SaveDialog1's choice.
    FileDialogRequest OpenDialog1{};
    FileDialogRequest SaveDialog1{};

    TDarizState& state() { return m_state; }

private:
    ParameterFileRead loadDefault(const QString& name);
    void showPlainMessage(const QString& text);
    QString factoryPassword() const;

    QWidget* m_window = nullptr;
    TDarizState& m_state;
    ParameterPages& m_pages;
    OperatorDialogs& m_dialogs;
    Environment m_environment;
};
