/*
 * Sets up the configuration-file commands: a standard environment of default-file folders,
 * settings file, version text and system clock, and a constructor that fills in a missing clock
 * and prepares the open and save dialog requests. Helpers give the caption for plain messages, the
 * factory password (the catalogue value, unless the settings file overrides it) and the path of a
 * model's default file.
 */
#include "ConfigurationFiles.h"

#include "DarizState.h"
#include "ParameterCatalogue.h"
#include "ProfileFile.h"

#include <QGuiApplication>

// Program-folder default files with the user folder as fallback, the given settings file and
// version text, and the current local time as clock.
ConfigurationFiles::Environment ConfigurationFiles::standardEnvironment(const QString& settingsFilePath,
                                                                        std::function<QString()> versionText) {
    return Environment{.defaults = DefaultFileLocation::standard(),
                       .settingsFilePath = settingsFilePath,
                       .versionText = std::move(versionText),
                       .now = [] {
                           return QDateTime::currentDateTime();
                       }};
}

ConfigurationFiles::ConfigurationFiles(QWidget* window, TDarizState& state, ParameterPages& pages,
                                       OperatorDialogs& dialogs, Environment environment, QObject* parent)
    : QObject(parent), m_window(window), m_state(state), m_pages(pages), m_dialogs(dialogs),
      m_environment(std::move(environment)) {
    // An Environment built without a clock still gets one, so now() can always be called.
    if (!m_environment.now)
        m_environment.now = [] {
            return QDateTime::currentDateTime();
        };
    const QString filter = QStringLiteral("Configuration (*.qcf)|*.qcf|All files (*.*)|*.*");
    OpenDialog1 = FileDialogRequest{.kind = FileDialogKind::Open,
                                    .title = QStringLiteral("Load Unit Values from file..."),
                                    .filter = filter,
                                    .defaultExtension = QStringLiteral("qcf")};
    SaveDialog1 = FileDialogRequest{.kind = FileDialogKind::Save,
                                    .title = QStringLiteral("Save Unit Values to file..."),
                                    .filter = filter,
                                    .defaultExtension = QStringLiteral("qcf"),
                                    .confirmOverwrite = true};
}

// Caption is the application's display name.
void ConfigurationFiles::showPlainMessage(const QString& text) {
    m_dialogs.showMessage(MessageRequest{.text = text,
                                         .caption = QGuiApplication::applicationDisplayName(),
                                         .icon = DialogIcon::None,
                                         .buttons = DialogButton::Ok});
}

// The built-in password is the catalogue's factory value; a site may set its own in the settings file.
QString ConfigurationFiles::factoryPassword() const {
    const QString builtIn = ParameterCatalogue::find(QStringLiteral("OthersPasswordEdit"))->factoryValue;
    // With no settings file the built-in value is used. Otherwise [Factory] Password is read,
    // falling back to the built-in value when the key is absent.
    if (m_environment.settingsFilePath.isEmpty())
        return builtIn;
    return ProfileFile::load(m_environment.settingsFilePath)
        .readString(QStringLiteral("Factory"), QStringLiteral("Password"), builtIn);
}

QString ConfigurationFiles::defaultFilePath(const QString& name) const {
    // The read-or-create path of name + "_dft.ini" under the default-file location rule.
    return m_environment.defaults.path(name);
}
