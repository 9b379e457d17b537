#pragma once

#include "ConfigurationComparison.h"
#include "DarizState.h"
#include "ParameterFiles.h"
#include "ParameterValues.h"

#include <QString>

class OperatorDialogs;

// A configuration file loaded into a configuration of its own, whatever model and firmware version it is for, so that
// it can be compared with another: the window's pages and the instrument stay as they are.
class ComparedFile {
public:
    explicit ComparedFile(OperatorDialogs& dialogs);

    // Loads path: factory values first, then every key the file holds, and the rules' consequences (the units a
    // conversion mode implies). Empty when it was loaded, else why not ("not a configuration file", the system's
    // reason when it cannot be read).
    QString load(const QString& path);

    // The file's identity name ("R412-A-LP_030105") and its model ("R412-A-LP").
    const QString& configName() const { return m_configName; }
    const QString& model() const { return m_model; }
    ComparedSide side() const { return {.store = store, .model = m_model}; }

    TDarizState state;
    ParameterValues store;
    ParameterFiles files;

private:
    QString m_configName{};
    QString m_model{};
};
