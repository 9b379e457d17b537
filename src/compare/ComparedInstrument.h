#pragma once

#include "ConfigurationComparison.h"
#include "DeviceSession.h"

#include <QTemporaryDir>

class LinkSettings;
class OperatorDialogs;
class RegisterBus;
struct ReportEnvironment;
struct TDarizState;

// The identified instrument read into a configuration of its own, for comparing it with the window's pages: the read
// runs the window's read (the same requests, the same failure prompts and report) on the window's bus and link
// settings, but into a store and a view of its own, so that the pages stay as they are.
class ComparedInstrument {
public:
    ComparedInstrument(RegisterBus& bus, LinkSettings& linkSettings, OperatorDialogs& dialogs,
                       ReportEnvironment reports);

    // Reads the instrument the window identified (its serial number, model, firmware version and data logging, as
    // identified holds them). True when every item was read; otherwise the read has told the operator why.
    bool read(const TDarizState& identified);

    const QString& model() const { return m_model; }
    ComparedSide side() const { return {.store = m_session.store, .model = m_model}; }
    const ParameterStore& store() const { return m_session.store; }

private:
    // The model selection of the scratch view puts in the model's default configuration: it is made here, never
    // beside the program, and the read replaces every value of it.
    QTemporaryDir m_defaults;
    HeadlessSession<> m_session;
    QString m_model{};
};
