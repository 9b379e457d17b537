#pragma once

#include "ComPortMap.h"
#include "LinkBinding.h"
#include "LinkSettings.h"
#include "PortSettings.h"
#include "SerialPortDiscovery.h"

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <memory>

class DropDownComboBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TModThread;
class UpDownControl;

// The port setup dialog: a view over the link's settings (LinkSettings) with the COM port and its line settings, the
// Modbus parameters, and connecting or releasing the port. The operator's changes go into the settings, the controls
// show the settings whenever they change, and the settings are bound to one link thread (or none), which takes every
// change. It is modeless: the main window shows it, "&Close" hides it, and hiding keeps all values.
//
// The programmatic setters (SetSpeed ... SetTries) propose a value to the settings, so they change nothing while
// "&Lock settings" is checked; the bus address is no line setting and always follows.
//
// The COM-port list comes from the system's serial ports numbered by the settings' ComPortMap; the settings file's
// [Ports] section holds the operator's own mappings and the numbers given to adapters, and is kept up to date by
// SaveSettings.
class TModConfigForm : public QDialog {
    Q_OBJECT

public:
    // thread may be null (no link). roots says where the serial ports are looked for. settings, when given, outlive
    // the dialog (the status bar's, which keep the bus address); otherwise the dialog has settings of its own.
    explicit TModConfigForm(TModThread* thread, QWidget* owner = nullptr, SerialPortRoots roots = {},
                            LinkSettings* settings = nullptr);
    ~TModConfigForm() override;

    // Readers: the settings' values, except the port.
    // The COM number selected in the list; 0 for "<< No port selected >>", and item 0 is selected when nothing (or
    // nothing readable) was.
    int GetPort();
    int GetSpeedIndex() const;
    int GetDataBits() const;
    int GetParity() const;
    int GetStopBits() const;
    bool IsRtu() const;
    int GetTries() const;
    int GetBusAddress() const;

    // Proposed to the settings (see the class comment). Out-of-range values are ignored.
    void SetSpeed(int index);
    void SetDataBits(int code);
    void SetParity(int code);
    void SetStopBits(int code);
    void SetProtocol(bool rtu);
    void SetPort(int number);
    void SetResponseTimeOut(int ms);
    void SetRtuTimeOut(int ms);
    void SetTries(int tries);
    // The link's fast mode (see TModThread::FastReplies).
    void SetFastReplies(bool on);
    // Not affected by the lock. 0 is ignored.
    void SetBusAddress(int address);
    void ShowAddressControls(bool show);

    // Shows the thread's current settings and port (nothing without a thread).
    void RefreshFromThread();
    void UpdateComportStatus();
    void ApplyProtocol();
    // Rebuilds the COM-port list from the system's ports, with the change notice in ComportChanged.
    void RefreshPortList();
    // The present COM ports as CR LF separated names ("COM3") and device paths, by COM number; false when the
    // system's port list could not be read (the operator's mappings are still given then).
    bool EnumerateSerialPorts(QString& names, QString& devices);

    // Section "Modbus" of the settings file, proposed to the settings; a missing file or key keeps the current value.
    // The [Ports] section is read first, so the saved port can be one the operator mapped.
    void LoadSettings(const QString& filePath);
    // Writes section "Modbus" and the [Ports] section and keeps every other line of the file. False when the file
    // could not be written; errorText, when given, then says why. A file that LoadSettings (or this call) could not
    // read is never written over.
    bool SaveSettings(const QString& filePath, QString* errorText = nullptr);
    // Why the settings file given to LoadSettings could not be read (not a regular file, no rights, a read error);
    // empty when it was read or was not there.
    const QString& settingsFileProblem() const { return m_settings.fileProblem(); }
    // The values of the settings file last loaded that were not taken as they stand, each with the value used
    // instead (see PortSettings::read).
    QStringList settingsFileWarnings() const;
    // Whether the settings file last loaded names the operator's port.
    bool settingsNamePort() const { return m_settings.fileNamesPort(); }
    // The settings the dialog shows, as SaveSettings writes them.
    PortSettings currentSettings() const;
    LinkSettings& settings() const { return m_settings; }

    // The main window's presets at start-up: caption "Port Setup", 9600 8N1, RTU, the shorter time-out label and no
    // Miscellaneous group.
    void ApplyMainWindowPresets();
    // The main window's RTU time-out of 20 ms, applied once the splash screen has gone.
    void ApplyStartupRtuTimeOut();

    TModThread* thread() const { return m_thread; }
    // Points the dialog at another thread (or none); call RefreshFromThread afterwards to show its state.
    void setThread(TModThread* thread) {
        m_thread = thread;
        m_binding.setLink(thread);
    }
    bool showAddress() const { return m_showAddress; }
    // COM names and device paths found at the last refresh.
    const QStringList& PortNames() const { return m_portNames; }
    const QStringList& PortDevices() const { return m_portDevices; }
    // Text of a panel of ComportStatusBar (0 status, 1 settings).
    QString comportStatusText(int panel) const;
    // Why the chosen port would not open, as the line below the status panels shows it ("COM2 (/dev/ttyUSB1) would
    // not open: ..."); empty while it is open or none is chosen.
    QString portOpenProblem() const { return m_openProblem; }

    // Event handlers.
    void ComPortComboBoxSelect();
    void ConnectButtonClick();
    void ReleaseButtonClick();
    void ComPortComboBoxDropDown();
    void ComSpeedComboBoxSelect();
    void ComDatabitsComboBoxSelect();
    void ComParityComboBoxSelect();
    void ComStopbitsComboBoxSelect();
    void ProtocolASCIIRadioClick();
    void ProtocolRTURadioClick();
    void RetriesEditChange();
    void RetriesUpDownClick();
    void RetriesEditExit();
    void ResponseEditChange();
    void ResponseUpDownClick();
    void ResponseEditExit();
    void RTUEditChange();
    void RTUUpDownClick();
    void RTUEditExit();
    void BusAddressEditChange();
    void BusAddressEditExit();
    void FastRepliesCheckBoxClick();
    void TN700ProtocolCheckBoxClick();
    void OnTopCheckBoxClick();
    void CloseButtonClick();
    void FormShow();
    void FormDeactivate();

    // Controls, named as their objectName.
    QGroupBox* CommunicationBox = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox* AllPortsCheckBox = nullptr;
    DropDownComboBox* ComPortComboBox = nullptr;
    // Where the operator enters a network address instead (tcp://HOST[:PORT] or socket://HOST:PORT); Enter maps it
    // to a COM number of its own, lists and connects it. It shows the address of a network port selected.
    QLineEdit* NetworkAddressEdit = nullptr;
    void NetworkAddressEditEnter();
    QLabel* Label9 = nullptr;
    QComboBox* ComSpeedComboBox = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* ComDatabitsComboBox = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* ComParityComboBox = nullptr;
    QLabel* Label12 = nullptr;
    QComboBox* ComStopbitsComboBox = nullptr;
    QPushButton* SpecialButton = nullptr;
    QLineEdit* SettingsEdit = nullptr;
    QPushButton* ReleaseButton = nullptr;
    QPushButton* ConnectButton = nullptr;
    QLabel* PortsChangedLabel = nullptr;
    QLineEdit* ComportChanged = nullptr;
    QWidget* ComportStatusBar = nullptr;

    QGroupBox* ModbusBox = nullptr;
    QLabel* Label6 = nullptr;
    QRadioButton* ProtocolASCIIRadio = nullptr;
    QRadioButton* ProtocolRTURadio = nullptr;
    QLabel* BusAddressLabel = nullptr;
    QLineEdit* BusAddressEdit = nullptr;
    UpDownControl* BusAddressUpDown = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* RetriesEdit = nullptr;
    UpDownControl* RetriesUpDown = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* ResponseEdit = nullptr;
    UpDownControl* ResponseUpDown = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* RTUEdit = nullptr;
    UpDownControl* RTUUpDown = nullptr;
    // In the Modbus group rather than the Miscellaneous one, which the main window hides: the operator can always
    // reach it.
    QCheckBox* FastRepliesCheckBox = nullptr;

    QGroupBox* MiscellaneousBox = nullptr;
    QCheckBox* LockCheckBox = nullptr;
    QCheckBox* OnTopCheckBox = nullptr;
    QCheckBox* TN700ProtocolCheckBox = nullptr;
    // "Find instrument...": scans the bus and sets the speed, framing and bus address of what answered.
    QPushButton* FindInstrumentButton = nullptr;
    void FindInstrumentButtonClick();
    // Opens the bus monitor, which the dialog's owner keeps (busMonitorRequested).
    QPushButton* BusMonitorButton = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    // "Bus monitor" was pressed: the owner of the link shows its monitor.
    void busMonitorRequested();
    // The chosen port would not open, for a reason other than the last one told (portOpenProblem's text).
    void portOpenFailed(const QString& problem);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The designed size, or as high as the controls need.
    void fitHeight();
    void buildCommunicationBox();
    void buildModbusBox();
    void buildMiscellaneousBox();
    void connectHandlers();
    // Every control shows its setting.
    void showValues();
    // The settings changed: the controls and the status show them.
    void showSettings(LinkSettings::Fields fields);
    bool locked() const;
    void SelectPortInList(int number);
    void showSelectedPortDevice();
    // Only the settings that apply to the port selected: a network port has no speed, parity, data or stop bits and
    // no inter-character time-out, and Modbus TCP no framing to choose.
    void showControlsForPort();
    // Index of the port list's item text, ignoring case; -1 when none matches.
    int portListIndex(const QString& text) const;
    // The device path of COM number in the list of the last refresh; empty when the list has no such port.
    QString portDevice(int number) const;
    void setPortsChangedNotice(const QString& text, const QColor& colour, const QString& detail);
    // The text of an edit as a number, or fallback when it is not one.
    static int editNumber(const QLineEdit* edit, int fallback);
    void FormCreate();

    TModThread* m_thread;
    SerialPortRoots m_roots;
    std::unique_ptr<LinkSettings> m_ownSettings;
    LinkSettings& m_settings;
    LinkBinding m_binding;
    bool m_showAddress = true;
    QStringList m_portNames{};
    QStringList m_portDevices{};
    QStringList m_portDescriptions{};
    QLabel* m_statusPanels[2] = {nullptr, nullptr};
    // Below the status panels, shown while the port would not open: the reason does not fit a panel.
    QLabel* m_openProblemLabel = nullptr;
    QString m_openProblem{};
};
