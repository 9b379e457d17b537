/*
 * Turns the key lists of ParameterKeys.h into runtime lists and a name lookup, and compares keys
 * by their text. Each list and the lookup table are built once, on first use, and shared
 * afterwards.
 */
#include "ParameterKeys.h"

#include "ParameterStore.h"

#include <QHash>

#define DUZOZAR_LIST_KEY(name) Param::name,

const QList<ParameterKey>& Param::parameters() {
    static const QList<ParameterKey> keys{DUZOZAR_PARAMETER_KEYS(DUZOZAR_LIST_KEY)};
    return keys;
}

const QList<ParameterKey>& Param::calibrationEdits() {
    static const QList<ParameterKey> keys{DUZOZAR_CALIBRATION_KEYS(DUZOZAR_LIST_KEY)};
    return keys;
}

const QList<ParameterKey>& Param::displays() {
    static const QList<ParameterKey> keys{DUZOZAR_DISPLAY_KEYS(DUZOZAR_LIST_KEY)};
    return keys;
}

#undef DUZOZAR_LIST_KEY

ParameterKey ParameterKey::fromName(const QString& name) {
    // Built on first call from all three lists; the names are unique, since a repeated name would
    // be a repeated Param member and would not compile.
    static const QHash<QString, ParameterKey> byName = [] {
        QHash<QString, ParameterKey> keys;
        for (const QList<ParameterKey>* list : {&Param::parameters(), &Param::calibrationEdits(), &Param::displays()})
            for (const ParameterKey key : *list)
                keys.insert(key.name(), key);
        return keys;
    }();
    const auto it = byName.constFind(name);
    if (it == byName.constEnd())
        throw UnknownParameter(name);
    return it.value();
}

bool operator==(ParameterKey a, ParameterKey b) {
    // Compares characters, not pointers.
    return qstrcmp(a.m_name, b.m_name) == 0;
}
