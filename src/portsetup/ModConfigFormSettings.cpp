/*
 * Links the dialog's controls to LinkSettings. The readers return the settings' values. The
 * programmatic setters propose a changed copy of the line, which the lock can refuse, and the
 * handlers write one field each through the settings' setters. showSettings selects the port again
 * when it changed, puts every value back into the controls and updates the status.
 * UpdateComportStatus turns the thread's state into the two panels and the problem line, and emits
 * portOpenFailed once for each new reason. LoadSettings reads the file, refreshes the list,
 * selects and may open the saved port, proposes the saved values and then shows the thread.
 */
#include "DropDownComboBox.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "NetworkAddress.h"
#include "PortOpenError.h"
#include "PortSettings.h"
#include "ProfileFile.h"
#include "UpDownControl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <utility>

// What the controls show of the link's settings: the readers and setters, the operator's changes handed to the
// settings, the settings shown again whenever they change, the link's state and the settings file.

bool TModConfigForm::locked() const {
    return m_settings.locked();
}

// Text that does not parse gives the fallback. For example, "abc" with the up-down at 3 stays 3.
int TModConfigForm::editNumber(const QLineEdit* edit, int fallback) {
    return parseProfileInteger(edit->text()).value_or(fallback);
}

// Readers ------------------------------------------------------------------------------------------------------------

int TModConfigForm::GetPort() {
    // Index -1 (an empty or cleared list) selects item 0 and reports no port.
    if (ComPortComboBox->currentIndex() < 0) {
        ComPortComboBox->setCurrentIndex(0);
        return 0;
    }
    bool ok = false;
    // Items read "COM<n>", so the number follows the third character: "COM12" gives 12. The
    // no-port item and any number above the map's maximum reset the list to item 0.
    int number = ComPortComboBox->currentText().mid(3).toInt(&ok);
    if (!ok)
        number = -1;
    if (number < 0 || number > ComPortMap::MaxComNumber) {
        ComPortComboBox->setCurrentIndex(0);
        return 0;
    }
    return number;
}

int TModConfigForm::GetSpeedIndex() const {
    return m_settings.line().baudIndex;
}

int TModConfigForm::GetDataBits() const {
    return m_settings.line().dataBits;
}

int TModConfigForm::GetParity() const {
    return m_settings.line().parity;
}

int TModConfigForm::GetStopBits() const {
    return m_settings.line().stopBits;
}

bool TModConfigForm::IsRtu() const {
    return m_settings.line().rtu;
}

int TModConfigForm::GetTries() const {
    return m_settings.line().tries;
}

int TModConfigForm::GetBusAddress() const {
    return m_settings.busAddress();
}

// Programmatic setters ----------------------------------------------------------------------------------------------

void TModConfigForm::SetSpeed(int index) {
    // with copies the line with one field changed. propose then applies it, subject to the lock
    // and the range checks.
    m_settings.propose(m_settings.line().with(&PortSettings::baudIndex, index));
}

void TModConfigForm::SetDataBits(int code) {
    m_settings.propose(m_settings.line().with(&PortSettings::dataBits, code));
}

void TModConfigForm::SetParity(int code) {
    m_settings.propose(m_settings.line().with(&PortSettings::parity, code));
}

void TModConfigForm::SetStopBits(int code) {
    m_settings.propose(m_settings.line().with(&PortSettings::stopBits, code));
}

void TModConfigForm::SetProtocol(bool rtu) {
    m_settings.propose(m_settings.line().with(&PortSettings::rtu, rtu));
}

// Only a port the list offers is selected; another number opens the port selected before again.
void TModConfigForm::SetPort(int number) {
    // Does nothing while locked or when the port is already selected, so proposing the current
    // port does not open it again.
    if (locked() || number == GetPort())
        return;
    SelectPortInList(number);
    ComPortComboBoxSelect();
}

void TModConfigForm::SelectPortInList(int number) {
    // "COM0" is never listed, so 0 selects the no-port item directly.
    if (number == 0) {
        ComPortComboBox->setCurrentIndex(0);
        return;
    }
    const int index = portListIndex(QStringLiteral("COM%1").arg(number));
    if (index >= 0)
        ComPortComboBox->setCurrentIndex(index);
}

void TModConfigForm::SetResponseTimeOut(int ms) {
    m_settings.propose(m_settings.line().with(&PortSettings::responseTimeOut, ms));
}

void TModConfigForm::SetRtuTimeOut(int ms) {
    m_settings.propose(m_settings.line().with(&PortSettings::rtuTimeOut, ms));
}

void TModConfigForm::SetTries(int tries) {
    m_settings.propose(m_settings.line().with(&PortSettings::tries, tries));
}

void TModConfigForm::SetFastReplies(bool on) {
    m_settings.propose(m_settings.line().with(&PortSettings::fastReplies, on));
}

void TModConfigForm::SetBusAddress(int address) {
    // Goes straight to the settings rather than through propose, which is why the lock does not
    // hold back the bus address.
    m_settings.setBusAddress(address);
}

void TModConfigForm::ShowAddressControls(bool show) {
    // Kept so that showAddress reports the current state.
    m_showAddress = show;
    for (QWidget* control : {static_cast<QWidget*>(BusAddressLabel), static_cast<QWidget*>(BusAddressEdit),
                             static_cast<QWidget*>(BusAddressUpDown)})
        control->setVisible(show);
}

// The controls show the settings ---------------------------------------------------------------------------------

void TModConfigForm::showSettings(LinkSettings::Fields fields) {
    // The list is reselected only when the port changed, so other changes leave the operator's
    // selection alone.
    if (fields & LinkSettings::Field::Port)
        SelectPortInList(m_settings.line().port);
    showValues();
    UpdateComportStatus();
}

void TModConfigForm::showValues() {
    const PortSettings& line = m_settings.line();
    // Each combo box index is the stored code itself, for example speed item n for baudIndex n.
    ComSpeedComboBox->setCurrentIndex(line.baudIndex);
    ComDatabitsComboBox->setCurrentIndex(line.dataBits);
    ComParityComboBox->setCurrentIndex(line.parity);
    ComStopbitsComboBox->setCurrentIndex(line.stopBits);
    (line.rtu ? ProtocolRTURadio : ProtocolASCIIRadio)->setChecked(true);
    // Each position writes its edit, whose change handler finds the settings already holding the value.
    RetriesUpDown->setPosition(line.tries);
    ResponseUpDown->setPosition(line.responseTimeOut);
    RTUUpDown->setPosition(line.rtuTimeOut);
    FastRepliesCheckBox->setChecked(line.fastReplies);
    BusAddressUpDown->setPosition(m_settings.busAddress());
    // The lock box mirrors the settings' lock, which may have been set outside the dialog.
    LockCheckBox->setChecked(m_settings.locked());
    // Visibility follows the port, because a changed port can switch between serial and network
    // controls.
    showControlsForPort();
}

// Thread state ------------------------------------------------------------------------------------------------------

void TModConfigForm::RefreshFromThread() {
    if (!m_thread)
        return;
    // A snapshot of the thread's current line settings.
    const PortSettings link = LinkBinding::lineOf(*m_thread);
    const bool tn700 = m_thread->TN700Mode;

    // The list is refreshed first, so the link's port is listed before SetPort looks for it.
    RefreshPortList();
    SetPort(link.port);
    // Clears the notice, which on this refresh would only describe the ports present at start.
    ComportChanged->clear();
    // The speed and framing as the program proposes them (a locked dialog keeps its own), the rest as the link has it.
    m_settings.propose(
        m_settings.line().with(&PortSettings::baudIndex, link.baudIndex).with(&PortSettings::rtu, link.rtu));
    // Read back after the proposal, so a speed or framing that the lock refused keeps the dialog's
    // value.
    PortSettings line = m_settings.line();
    line.tries = link.tries;
    line.responseTimeOut = link.responseTimeOut;
    line.rtuTimeOut = link.rtuTimeOut;
    line.fastReplies = link.fastReplies;
    m_settings.setLine(line);
    // TN700 mode belongs to the thread, not to the settings.
    TN700ProtocolCheckBox->setChecked(tn700);
    UpdateComportStatus();
}

void TModConfigForm::UpdateComportStatus() {
    // Without a thread both panels say so; the problem line keeps its last state.
    if (!m_thread) {
        m_statusPanels[0]->setText(QStringLiteral("Status: No Modbus thread."));
        m_statusPanels[1]->setText(QStringLiteral("Settings: No Modbus thread."));
        return;
    }
    // Whether the port is a network one is judged from the thread's device path. The settings
    // panel then shows the address instead of the line settings.
    const bool network = NetworkAddress::isNetworkName(m_thread->devicePath());
    m_statusPanels[1]->setText(QStringLiteral("Settings: ") +
                               (network ? m_thread->devicePath() : m_thread->GetSettingsText()));
    const bool open = m_thread->isPortOpen();
    m_statusPanels[0]->setText(open ? QStringLiteral("Status: Connected.") : QStringLiteral("Status: Not connected."));
    // A port that would not open shows no message box; its reason shows below the panels, and the owner hears of it
    // for its own status, so that the technician need not look for it.
    const int port = m_thread->portNumber();
    // The error is read only while a port is chosen and not open, so port 0 or an open port leaves
    // the problem empty and hides the line.
    const int error = open || port == 0 ? 0 : m_thread->openError();
    QString problem;
    if (error != 0 && network) {
        problem = QStringLiteral("COM%1 would not connect: %2").arg(QString::number(port), m_thread->openErrorText());
    } else if (error != 0) {
        // Rebuilds the COM-to-device table of the last refresh, so that portOpenErrorText can set
        // the failing device against the listed ports.
        QList<ComPort> ports;
        for (qsizetype i = 0; i < m_portNames.size(); ++i)
            ports << ComPort{.number = ComPortMap::comNumber(m_portNames.at(i)), .devicePath = m_portDevices.value(i)};
        const QString device = m_thread->devicePath();
        problem = QStringLiteral("COM%1%2 would not open: %3")
                      .arg(port)
                      .arg(device.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(device),
                           portOpenErrorText(error, device, ports));
    }
    m_statusPanels[0]->setToolTip(problem);
    m_openProblemLabel->setText(problem);
    m_openProblemLabel->setVisible(!problem.isEmpty());
    // Showing or hiding the problem line changes the height the controls need.
    fitHeight();
    // std::exchange stores the new reason and returns the old one. For reasons A, A, empty, A, the
    // signal is emitted on the first A and again after the empty one.
    if (std::exchange(m_openProblem, problem) != problem && !problem.isEmpty())
        emit portOpenFailed(problem);
}

QString TModConfigForm::comportStatusText(int panel) const {
    // Any panel number other than 0 or 1 gives an empty string.
    return panel == 0 || panel == 1 ? m_statusPanels[panel]->text() : QString();
}

void TModConfigForm::ApplyProtocol() {
    // Both radio handlers come here; the checked RTU radio decides the framing.
    m_settings.setRtu(ProtocolRTURadio->isChecked());
}

// Settings file -----------------------------------------------------------------------------------------------------

void TModConfigForm::LoadSettings(const QString& filePath) {
    // The operator's port mappings first, so that the saved port can be one of them. The notices of this refresh
    // would only repeat the mappings, so they are not shown.
    const int openPort = m_thread && m_thread->isPortOpen() ? m_thread->portNumber() : 0;
    // The device behind the open port before the file's mappings are read. It is compared with the
    // device after the refresh.
    const QString openDevice = portDevice(openPort);
    const PortSettings saved = m_settings.readFile(filePath);
    // Rebuilt with the mappings just read, so that the saved port can be listed.
    RefreshPortList();
    ComportChanged->clear();
    // The port opened at start-up may be a COM number that the mappings give to another device (the simulator's
    // link): the link follows the number, as the setters below leave a port that is already selected alone.
    if (openPort != 0 && portDevice(openPort) != openDevice)
        m_thread->OpenPort(openPort, m_thread->baudIndex(), m_thread->dataBitsCode(), m_thread->parityCode(),
                           m_thread->stopBitsCode());

    // Run after the refresh, so a mapped saved port can be found. While locked it is ignored.
    SetPort(saved.port);
    // The main window opens no port before its settings are read: the list may already show the saved port, which
    // is then opened here.
    if (m_settings.fileNamesPort() && m_thread && !m_thread->isPortOpen() && GetPort() == saved.port)
        ComPortComboBoxSelect();
    // The saved values are proposed with the port the settings now hold, so this proposal does not
    // change the port a second time.
    m_settings.propose(saved.with(&PortSettings::port, m_settings.line().port));
    // The edits are rewritten from the up-downs, whose positions showValues set from the settings,
    // so any text left over from before is replaced.
    RetriesEdit->setText(QString::number(RetriesUpDown->position()));
    ResponseEdit->setText(QString::number(ResponseUpDown->position()));
    RTUEdit->setText(QString::number(RTUUpDown->position()));

    // Finally shows the thread's state. This proposes the link's speed and framing once more and
    // takes its tries and time-outs.
    RefreshFromThread();
}

QStringList TModConfigForm::settingsFileWarnings() const {
    QStringList texts;
    // Only the text of each warning is passed on.
    for (const PortSettings::Warning& warning : m_settings.fileWarnings())
        texts << warning.text;
    return texts;
}

PortSettings TModConfigForm::currentSettings() const {
    return m_settings.line();
}

bool TModConfigForm::SaveSettings(const QString& filePath, QString* errorText) {
    // The settings refuse to write over a file they could not read; errorText is passed through
    // unchanged.
    return m_settings.saveFile(filePath, errorText);
}

// Main-window presets -----------------------------------------------------------------------------------------------

void TModConfigForm::ApplyMainWindowPresets() {
    setWindowTitle(QStringLiteral("Port Setup"));
    // Proposed, so a locked dialog keeps its own speed and framing. The data-bit, parity and
    // stop-bit codes are index 0 of their combo boxes.
    m_settings.propose(m_settings.line()
                           .with(&PortSettings::baudIndex, PortSettings::DefaultBaudIndex)
                           .with(&PortSettings::dataBits, 0)
                           .with(&PortSettings::parity, 0)
                           .with(&PortSettings::stopBits, 0)
                           .with(&PortSettings::rtu, true));
    Label4->setText(QStringLiteral("No response time-out"));
    // Hides the lock, on-top, TN700, find and monitor controls. Fast replies stays reachable in
    // the Modbus group.
    MiscellaneousBox->hide();
}

void TModConfigForm::ApplyStartupRtuTimeOut() {
    // The edit shows 20 and the value is proposed, so a lock keeps the current time-out in the
    // settings.
    RTUEdit->setText(QStringLiteral("20"));
    SetRtuTimeOut(20);
}

// Event handlers ----------------------------------------------------------------------------------------------------

// The list's port goes into the settings, whose binding opens it; the same port is opened again, as "Connect" does.
void TModConfigForm::ComPortComboBoxSelect() {
    // GetPort also resets an unreadable selection to item 0.
    const int port = GetPort();
    // A different port goes into the settings, whose binding opens it. For the same port the
    // settings would see no change, so the thread opens it directly with the settings' line
    // values.
    if (port != m_settings.line().port) {
        m_settings.setPort(port);
    } else if (m_thread) {
        const PortSettings& line = m_settings.line();
        m_thread->OpenPort(port, line.baudIndex, line.dataBits, line.parity, line.stopBits);
    }
    UpdateComportStatus();
}

void TModConfigForm::ConnectButtonClick() {
    ComPortComboBoxSelect();
}

void TModConfigForm::ReleaseButtonClick() {
    if (!m_thread)
        return;
    // The settings keep their port, so Connect afterwards opens the same one again.
    m_thread->ClosePort();
    UpdateComportStatus();
}

void TModConfigForm::ComSpeedComboBoxSelect() {
    // The item index is taken as the speed code. The data-bit, parity and stop-bit handlers below
    // do the same.
    m_settings.setBaudIndex(ComSpeedComboBox->currentIndex());
    UpdateComportStatus();
}

void TModConfigForm::ComDatabitsComboBoxSelect() {
    m_settings.setDataBits(ComDatabitsComboBox->currentIndex());
    UpdateComportStatus();
}

void TModConfigForm::ComParityComboBoxSelect() {
    m_settings.setParity(ComParityComboBox->currentIndex());
    UpdateComportStatus();
}

void TModConfigForm::ComStopbitsComboBoxSelect() {
    m_settings.setStopBits(ComStopbitsComboBox->currentIndex());
    UpdateComportStatus();
}

void TModConfigForm::ProtocolASCIIRadioClick() {
    ApplyProtocol();
}

void TModConfigForm::ProtocolRTURadioClick() {
    ApplyProtocol();
}

void TModConfigForm::RetriesEditChange() {
    // The up-down takes the edit's number, or keeps its position when the text does not parse, and
    // the settings then take the position.
    RetriesUpDown->setPosition(editNumber(RetriesEdit, RetriesUpDown->position()));
    RetriesUpDownClick();
}

void TModConfigForm::RetriesUpDownClick() {
    m_settings.setTries(RetriesUpDown->position());
}

void TModConfigForm::RetriesEditExit() {
    // On leaving the edit, text that did not parse is replaced by the position. For example, "12a"
    // shows the previous count again.
    RetriesEdit->setText(QString::number(RetriesUpDown->position()));
}

void TModConfigForm::ResponseEditChange() {
    ResponseUpDown->setPosition(editNumber(ResponseEdit, ResponseUpDown->position()));
    ResponseUpDownClick();
}

void TModConfigForm::ResponseUpDownClick() {
    m_settings.setResponseTimeOut(ResponseUpDown->position());
}

void TModConfigForm::ResponseEditExit() {
    ResponseEdit->setText(QString::number(ResponseUpDown->position()));
}

void TModConfigForm::RTUEditChange() {
    RTUUpDown->setPosition(editNumber(RTUEdit, RTUUpDown->position()));
    RTUUpDownClick();
}

void TModConfigForm::RTUUpDownClick() {
    m_settings.setRtuTimeOut(RTUUpDown->position());
}

void TModConfigForm::RTUEditExit() {
    RTUEdit->setText(QString::number(RTUUpDown->position()));
}

void TModConfigForm::BusAddressEditChange() {
    // Follows the same pattern as the other edits, but sets the address directly, so the lock does
    // not hold it back.
    BusAddressUpDown->setPosition(editNumber(BusAddressEdit, BusAddressUpDown->position()));
    m_settings.setBusAddress(BusAddressUpDown->position());
}

void TModConfigForm::BusAddressEditExit() {
    BusAddressEdit->setText(QString::number(BusAddressUpDown->position()));
}

void TModConfigForm::FastRepliesCheckBoxClick() {
    m_settings.setFastReplies(FastRepliesCheckBox->isChecked());
}

void TModConfigForm::TN700ProtocolCheckBoxClick() {
    // Without a thread the check box has no effect.
    if (m_thread)
        m_thread->TN700Mode = TN700ProtocolCheckBox->isChecked();
}
