// The factory configuration and the per-model default files.
#include "ConfigurationFiles.h"
#include "DarizState.h"
#include "FileLayout.h"
#include "ParameterCatalogue.h"
#include "ParameterPages.h"

#include <QFileInfo>

void ConfigurationFiles::SetFactoryValues() {
    const QString password = factoryPassword();
    for (const QString& name : FileLayout::factoryOrder()) {
        const ParameterDef& def = *ParameterCatalogue::find(name);
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            m_pages.setOptionIndex(name, def.factoryValue.toInt());
            break;
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            m_pages.setText(name, name == QStringLiteral("OthersPasswordEdit") ? password : def.factoryValue);
            break;
        case ParameterKind::TimePicker:
            m_pages.setTime(name, QTime::fromString(def.factoryValue, QStringLiteral("HH:mm:ss")));
            break;
        case ParameterKind::DatePicker:
            m_pages.setDate(name, def.factoryIsToday ? m_environment.now().date()
                                                     : QDate::fromString(def.factoryValue, Qt::ISODate));
            break;
        }
        if (name == QStringLiteral("FactorEditF"))
            m_pages.scrollLinearisationToTop();
    }
    m_state.UpdatingValues = false;
}

bool ConfigurationFiles::LoadDefaultFile(const QString& name) {
    return loadDefault(name) == ParameterFileRead::Loaded;
}

ParameterFileRead ConfigurationFiles::loadDefault(const QString& name) {
    const QString path = m_environment.defaults.path(name);
    if (!QFileInfo::exists(path)) {
        // Set as during a load, so the conversion mode goes to its factory value without the unit-reset question: a
        // declined change would otherwise be written into the new default file and come back on every selection.
        m_state.LoadingValues = true;
        SetFactoryValues();
        m_state.LoadingValues = false;
        // When the file cannot be created the read below refuses, and the pages keep the factory values.
        WriteParameterFile(path, name, QStringLiteral("="), true);
    }
    return ReadParameterFile(path, name, true);
}

bool ConfigurationFiles::SaveDefaultFile(const QString& name, QString* errorText) {
    return WriteParameterFile(m_environment.defaults.savePath(name), name, QStringLiteral("="), true, errorText);
}
