// The factory configuration and the per-model default files.
#include "DarizState.h"
#include "FileLayout.h"
#include "ParameterCatalogue.h"
#include "ParameterFiles.h"
#include "ParameterStore.h"

#include <QFileInfo>

void ParameterFiles::SetFactoryValues() {
    const QString password = factoryPassword();
    for (const QString& name : FileLayout::factoryOrder()) {
        const ParameterDef& def = *ParameterCatalogue::find(name);
        const ParameterKey key = ParameterKey::fromName(name);
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            m_store.setOptionIndex(key, def.factoryValue.toInt());
            break;
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            m_store.setText(key, key == Param::OthersPasswordEdit ? password : def.factoryValue);
            break;
        case ParameterKind::TimePicker:
            m_store.setTime(key, QTime::fromString(def.factoryValue, QStringLiteral("HH:mm:ss")));
            break;
        case ParameterKind::DatePicker:
            m_store.setDate(key, def.factoryIsToday ? m_environment.now().date()
                                                    : QDate::fromString(def.factoryValue, Qt::ISODate));
            break;
        }
    }
}

ParameterFileRead ParameterFiles::loadDefault(const QString& name) {
    const QString path = m_environment.defaults.path(name);
    if (!QFileInfo::exists(path)) {
        // Set as during a load, so the conversion mode goes to its factory value without the unit-reset question: a
        // declined change would otherwise be written into the new default file and come back on every selection.
        const ParameterStore::BatchScope loading = m_store.beginBatch(ParameterStore::Batch::Load);
        SetFactoryValues();
        // When the file cannot be created the read below refuses, and the pages keep the factory values.
        WriteParameterFile(path, name, QStringLiteral("="), true);
    }
    const ParameterFileRead result = ReadParameterFile(path, name, true);
    // A refused file puts nothing in, and at the first selection of a run nothing has refreshed the displays and
    // the unit choices yet. The first refresh may move a unit to the default of the unit type; the labels it built
    // before that show the new unit only at the next one.
    m_store.UpdateValues();
    m_store.UpdateValues();
    return result;
}

bool ParameterFiles::SaveDefaultFile(const QString& name, QString* errorText) {
    return WriteParameterFile(m_environment.defaults.savePath(name), name, QStringLiteral("="), true, errorText);
}
