#pragma once

#include "OperatorDialogs.h"
#include "ParameterFiles.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class ParameterPages;
class QWidget;
struct SaveExportChoice;
struct TDarizState;

// The file commands of the main window: load, save, export, the default and factory configurations, and the
// save/export dialog, over the file formats of ParameterFiles on the window's parameter pages.
class ConfigurationFiles : public QObject {
    Q_OBJECT

public:
    using Environment = ParameterFiles::Environment;
    static Environment standardEnvironment(const QString& settingsFilePath, std::function<QString()> versionText) {
        return ParameterFiles::standardEnvironment(settingsFilePath, std::move(versionText));
    }

    // window is the main window: it owns the save/export dialogs and centres them.
    ConfigurationFiles(QWidget* window, TDarizState& state, ParameterPages& pages, OperatorDialogs& dialogs,
                       Environment environment, QObject* parent = nullptr);

    // The file formats on the pages (see ParameterFiles); reads and the factory values also bring row 1 of the
    // linearisation table into view.
    bool WriteParameterFile(const QString& path, const QString& name, const QString& separator, bool isDefault,
                            QString* errorText = nullptr) {
        return m_files.WriteParameterFile(path, name, separator, isDefault, errorText);
    }
    ParameterFileRead ReadParameterFile(const QString& path, const QString& expectedName, bool isDefault,
                                        QList<FileKeyFinding>* findings = nullptr);
    void SetFactoryValues();
    // Loads the default file of name, creating it from the factory values when there is none. True when loaded.
    bool LoadDefaultFile(const QString& name);
    bool SaveDefaultFile(const QString& name, QString* errorText = nullptr) {
        return m_files.SaveDefaultFile(name, errorText);
    }
    QString defaultFilePath(const QString& name) const { return m_files.defaultFilePath(name); }
    ParameterFiles& files() { return m_files; }

    // Handlers of the main window's buttons. "Load Config." loads a file with missing keys or values the pages do not
    // accept as well, and names those keys in its message.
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
    // The save/export dialog's choice: sets SaveDialog1 and, for an export, the company name and device location that
    // this and later files carry; then saves.
    void saveAs(const SaveExportChoice& choice);

    // The settings of the open and save dialogs; the save/export dialog's choice sets SaveDialog1's.
    FileDialogRequest OpenDialog1{};
    FileDialogRequest SaveDialog1{};

private:
    ParameterFileRead loadDefault(const QString& name);
    void showPlainMessage(const QString& text);

    QWidget* m_window = nullptr;
    TDarizState& m_state;
    ParameterPages& m_pages;
    OperatorDialogs& m_dialogs;
    ParameterFiles m_files;
};
