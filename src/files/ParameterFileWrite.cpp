// The writer of configuration files, default files and the text exports.
#include "DarizState.h"
#include "FileLayout.h"
#include "ParameterCatalogue.h"
#include "ParameterFiles.h"
#include "ParameterStore.h"
#include "ProfileFile.h"

namespace {

// Times are written in one fixed 24-hour form so that files move between machines with different regional settings.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// A line break in a header text or a value (an edit takes pasted line breaks) would start a line of its own, which
// could even pass for a section of the file.
QString oneLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

ProfileTextWriter ParameterFiles::parameterFileText(const QString& name, const QString& separator,
                                                    bool isDefault) const {
    ProfileTextWriter writer(separator);
    writer.addLine(QStringLiteral("Company name: ") + oneLine(m_state.CompanyName));
    writer.addLine(QStringLiteral("Device location: ") + oneLine(m_state.DeviceLocation));
    writer.addLine(QStringLiteral("Tool Version: ") +
                   (m_environment.versionText ? m_environment.versionText() : QString()));
    writer.addLine(QStringLiteral("Date: ") + m_environment.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    writer.addLine();

    writer.addSection(QStringLiteral("MODEL"));
    writer.addKey(QStringLiteral("ID"), name);
    writer.addKey(QStringLiteral("SERIALNO"), QString::number(m_state.DeviceMode));
    writer.addLine();

    QString section;
    for (const FileEntry& entry : FileLayout::entries()) {
        const ParameterDef& def = *entry.parameter;
        if (!FileLayout::carries(def, name, isDefault))
            continue;
        if (def.section != section) {
            if (!section.isEmpty())
                writer.addLine();
            section = def.section;
            writer.addSection(section);
        }
        const ParameterKey key = ParameterKey::fromName(def.name);
        switch (entry.value) {
        case FileValue::Index:
            writer.addKey(def.key, QString::number(m_store.optionIndex(key)));
            break;
        case FileValue::Integer:
        case FileValue::Text:
            writer.addKey(def.key, oneLine(m_store.text(key)));
            break;
        case FileValue::Time:
            writer.addKey(def.key, m_store.time(key).toString(kTimeFormat));
            break;
        }
    }
    writer.addLine();
    return writer;
}

QByteArray ParameterFiles::parameterFileBytes(const QString& name, const QString& separator, bool isDefault) const {
    return parameterFileText(name, separator, isDefault).toBytes();
}

bool ParameterFiles::WriteParameterFile(const QString& path, const QString& name, const QString& separator,
                                        bool isDefault, QString* errorText) {
    // A default file is the program's own; a configuration file the operator chose is written in place when its
    // folder takes no new file.
    return parameterFileText(name, separator, isDefault)
        .save(path, errorText, m_environment.flush, isDefault ? LockedFolder::Refuse : LockedFolder::WriteInPlace);
}
