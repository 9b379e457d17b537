#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct ParameterDef;

// How a configuration file key is read back into its control.
enum class FileValue {
    // An option group's index.
    Index,
    // An edit's text as an integer, put back as its decimal text (so 007 becomes 7).
    Integer,
    // An edit's text as it stands in the file.
    Text,
    // A time picker's time of day.
    Time,
};

// One key line of configuration files and exports. Section, key, read default and whether default files carry the
// key come from the parameter's catalogue row.
struct FileEntry {
    const ParameterDef* parameter = nullptr;
    FileValue value = FileValue::Index;
};

namespace FileLayout {

// Every key of configuration files and exports after [MODEL], in file order; consecutive keys of one section share its
// header. The reader walks the same list, so within [TOTAL] KFACTORDECIMALS comes before KFACTOR.
const QList<FileEntry>& entries();

// The factory configuration's controls in the order they are set. The order matters: each value runs the control's
// change handling, and the unit groups are set before the conversion mode.
const QStringList& factoryOrder();

// Only the R412 family has the linearisation table, so only its files carry that section.
bool hasLinearisation(const QString& configName);

// Whether files written for configName carry the parameter's key: default files (isDefault) leave out the bus
// settings and the password and identity texts, and only R412 files have the linearisation section.
bool carries(const ParameterDef& def, const QString& configName, bool isDefault);

} // namespace FileLayout
