#include "ParameterFiles.h"

#include "DarizState.h"
#include "ParameterCatalogue.h"
#include "ProfileFile.h"

ParameterFiles::Environment ParameterFiles::standardEnvironment(const QString& settingsFilePath,
                                                                std::function<QString()> versionText) {
    return Environment{.defaults = DefaultFileLocation::standard(),
                       .settingsFilePath = settingsFilePath,
                       .versionText = std::move(versionText),
                       .now = [] {
                           return QDateTime::currentDateTime();
                       }};
}

ParameterFiles::ParameterFiles(TDarizState& state, ParameterStore& store, OperatorDialogs& dialogs,
                               Environment environment)
    : m_state(state), m_store(store), m_dialogs(dialogs), m_environment(std::move(environment)) {
    if (!m_environment.now)
        m_environment.now = [] {
            return QDateTime::currentDateTime();
        };
}

// The built-in password is the catalogue's factory value; a site may set its own in the settings file.
QString ParameterFiles::factoryPassword() const {
    const QString builtIn = ParameterCatalogue::find(QStringLiteral("OthersPasswordEdit"))->factoryValue;
    if (m_environment.settingsFilePath.isEmpty())
        return builtIn;
    return ProfileFile::load(m_environment.settingsFilePath)
        .readString(QStringLiteral("Factory"), QStringLiteral("Password"), builtIn);
}

QString ParameterFiles::defaultFilePath(const QString& name) const {
    return m_environment.defaults.path(name);
}
