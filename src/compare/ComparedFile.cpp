/*
 * Loads a configuration file into this object's own state, value store and file reader, and
 * returns why not as text, or an empty string on success. The checks run from cheapest to
 * costliest: a regular file, readable, within the size limit, with a MODEL/ID name of a known
 * model, and only then the full read. The two names change only when every step succeeds.
 */
#include "ComparedFile.h"

#include "ModelCatalogue.h"
#include "ProfileFile.h"

#include <QFile>
#include <QFileInfo>

// The store is built on state, and files on both, so they rely on the header declaring state,
// store and files in that order.
ComparedFile::ComparedFile(OperatorDialogs& dialogs)
    : store(state, dialogs), files(state, store, dialogs, ParameterFiles::Environment{}) {}

QString ComparedFile::load(const QString& path) {
    // Only a regular file is opened: a FIFO or a device would block.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // The file is opened only to learn whether it can be read; the actual reads below open it
    // again by path.
    file.close();
    if (info.size() > ParameterFiles::LargestFile)
        return QStringLiteral("too large for a configuration file (%1 bytes, at most %2)")
            .arg(info.size())
            .arg(ParameterFiles::LargestFile);
    const QString name = ProfileFile::load(path).readString(QStringLiteral("MODEL"), QStringLiteral("ID"), QString());
    // The identity name is the model, "_" and the six-digit firmware version.
    const QString model = name.left(name.lastIndexOf(u'_'));
    if (name.isEmpty())
        return QStringLiteral("not a configuration file");
    if (!ModelCatalogue::find(model))
        return QStringLiteral("a configuration file of an unknown model (%1)").arg(name);
    // This is set before the read and stays set if the read then fails; m_configName and m_model
    // change only after Loaded.
    state.DefaultConfigName = name;
    switch (files.ReadParameterFile(path, name, false)) {
    case ParameterFileRead::Loaded:
        break;
    case ParameterFileRead::Refused:
        return QStringLiteral("not a configuration file");
    case ParameterFileRead::Stopped:
        return QStringLiteral("a daily log time is no time of day");
    }
    // Derived values are refreshed only after a complete read.
    store.UpdateValues();
    m_configName = name;
    m_model = model;
    return QString();
}
