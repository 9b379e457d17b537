/*
 * Fits the headless device code to the command line: the view shows each focused control as a
 * progress line and keeps the firmware version of the latest model selection. The session turns
 * the identified values into the window's texts.
 */
#include "CliSession.h"

#include "CliOutput.h"
#include "LinkSettings.h"
#include "ModThread.h"
#include "ValueTexts.h"

CliTransferView::CliTransferView(TDarizState& state, ParameterFiles& files, CliOutput& output)
    : HeadlessTransferView(state, files), m_output(output) {}

void CliTransferView::focusItem(const QString& control) {
    HeadlessTransferView::focusItem(control);
    m_output.progress(statusText(1).trimmed() + u' ' + control);
}

bool CliTransferView::SelectModel(const QString& modelText, int firmwareVersion) {
    // The version is stored before the base call, so it is kept even when the selection fails.
    m_firmwareVersion = firmwareVersion;
    return HeadlessTransferView::SelectModel(modelText, firmwareVersion);
}

CliSession::CliSession(TModThread& link, LinkSettings& linkSettings, ConsoleDialogs& dialogs, CliOutput& output,
                       CliEnvironment environment)
    : HeadlessSession(link, linkSettings, dialogs, {.files = environment.files, .reports = environment.reports},
                      output),
      link(link), linkSettings(linkSettings), dialogs(dialogs), output(output), environment(std::move(environment)),
      binding(linkSettings, &link) {}

QString CliSession::serialText() const {
    // The state's DeviceMode holds the value shown as the serial number.
    return ValueTexts::serialNumber(static_cast<std::uint32_t>(state.DeviceMode));
}

QString CliSession::modelText() const {
    return view.modelInList();
}

QString CliSession::versionText() const {
    return ValueTexts::firmwareVersion(static_cast<std::uint32_t>(view.firmwareVersion()));
}
