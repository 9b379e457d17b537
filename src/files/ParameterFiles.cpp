#include "ParameterFiles.h"

#include "DarizState.h"
#include "ParameterCatalogue.h"
#include "ProfileFile.h"

#include <algorithm>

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

// The built-in password is the catalogue's factory value; a site may set its own in the settings file. The
// instrument's password is up to four digits: any other value there is a mistake, and the built-in one stays.
QString ParameterFiles::factoryPassword() const {
    const ParameterDef& def = *ParameterCatalogue::find(QStringLiteral("OthersPasswordEdit"));
    if (m_environment.settingsFilePath.isEmpty())
        return def.factoryValue;
    const QString site = ProfileFile::load(m_environment.settingsFilePath)
                             .readString(QStringLiteral("Factory"), QStringLiteral("Password"), def.factoryValue);
    const bool digits = std::all_of(site.cbegin(), site.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return !site.isEmpty() && site.size() <= def.maxLength && digits ? site : def.factoryValue;
}

QString ParameterFiles::defaultFilePath(const QString& name) const {
    return m_environment.defaults.path(name);
}
