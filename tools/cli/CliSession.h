#pragma once

#include "ConsoleDialogs.h"
#include "DeviceSession.h"
#include "HeadlessTransferView.h"
#include "LinkBinding.h"
#include "LinkDiagnosis.h"
#include "ParameterFiles.h"
#include "TransferReport.h"

#include <QDateTime>
#include <functional>

class CliOutput;
class LinkSettings;
class TModThread;

// The view of a command: the headless view, with the running step as progress and the identified firmware version
// kept for the result.
class CliTransferView : public HeadlessTransferView {
public:
    CliTransferView(TDarizState& state, ParameterFiles& files, CliOutput& output);

    void focusItem(const QString& control) override;
    bool SelectModel(const QString& modelText, int firmwareVersion) override;

    // The firmware version of the latest model selection.
    int firmwareVersion() const { return m_firmwareVersion; }

private:
    CliOutput& m_output;
    int m_firmwareVersion = 0;
};

// What a command's surroundings give it: where default files and reports go, the clock and the version text.
struct CliEnvironment {
    ParameterFiles::Environment files{};
    ReportEnvironment reports{};
    // The clock of log readouts.
    std::function<QDateTime()> now = [] {
        return QDateTime::currentDateTime();
    };
};

// The window's device code without a window, on an open link (DeviceSession's headless composition, with the
// command's view), and the link's settings, to which the link is bound and which follow the instrument's bus settings
// during a write.
class CliSession : public HeadlessSession<CliTransferView> {
public:
    CliSession(TModThread& link, LinkSettings& linkSettings, ConsoleDialogs& dialogs, CliOutput& output,
               CliEnvironment environment);

    // The identified instrument as the window shows it: "0001234", "R412-A-LP", "03:01:05".
    QString serialText() const;
    QString modelText() const;
    QString versionText() const;

    TModThread& link;
    // The bus address the operations send to is the settings'.
    LinkSettings& linkSettings;
    // How the port is named in a diagnosis; the link's COM number unless set.
    DiagnosisPort port{};
    ConsoleDialogs& dialogs;
    CliOutput& output;
    // As given: the dry run's write takes its report settings from it.
    const CliEnvironment environment;
    LinkBinding binding;
};
