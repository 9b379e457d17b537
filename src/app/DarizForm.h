#pragma once

#include "CompareForm.h"
#include "DarizState.h"
#include "DefaultFileLocation.h"
#include "SerialPortDiscovery.h"
#include "TransferReport.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ConfigurationFiles;
class DeviceOperations;
class DeviceSession;
class WindowTransferView;
class OperatorDialogs;
class ParameterPages;
class ParameterValues;
class ParameterStore;
class QComboBox;
class QGroupBox;
class QLabel;
class QAction;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class RuntimeMonitor;
class StatusPanelBar;
class TLogdataForm;
class TModbus;

// Where the main window keeps its files and looks for serial ports. The program uses the standard places; tests give
// temporary folders and a fake port tree, so they neither write beside the program nor open the machine's ports.
struct FormEnvironment {
    // The port settings file; empty for the program's own (its path with ".ini", or the user's configuration folder
    // when the program's folder cannot be written).
    QString settingsFilePath{};
    DefaultFileLocation defaults = DefaultFileLocation::standard();
    SerialPortRoots portRoots{};
    // Where the transfer reports go and the clock of the device operations; empty for the current folder and the
    // computer's clock. The reports' version text is always the window's.
    std::optional<ReportEnvironment> reports{};
};

// The main window: the transfer and file buttons with the status bar on top, the parameter pages below. Its shared
// fields (TDarizState) are what the rest of the program reads and writes.
//
// Pages are plain widgets created once, one per tab, in tab order; fill them in place (page() returns them) rather
// than replacing them, so tab visibility, highlighting and the page set keep working.
class TDarizForm : public QWidget, public TDarizState {
    Q_OBJECT

public:
    explicit TDarizForm(OperatorDialogs& dialogs, FormEnvironment environment = {}, QWidget* parent = nullptr);
    ~TDarizForm() override;

    // The last mouse position seen over StatusBar1 lay on its "About..." panel.
    bool AboutHit = false;
    // "Version: a.b (build: c.d)", built by FormCreate.
    QString VersionText{};
    // The port settings file: the program file's path with ".ini" as extension.
    QString SettingsFilePath{};

    // The start-up sequence: version text, splash, initial state, HOME only, help text, mode controls.
    void FormCreate();

    // Applies the model's page set and default configuration name and shows HOME; false for an unknown model text.
    bool SelectModel(const QString& modelText, int firmwareVersion);
    // Button captions and enabled states from DeviceMode and LogCapable.
    void UpdateModeControls();
    void OfflineButtonClick();
    // "Connect device" / "Release device". Until the first show has applied the port settings file, the click waits.
    void ConnectButtonClick();
    // "Read log data": checks that the identified instrument is still on the bus, then opens the data-log window and
    // keeps this window disabled until it has closed and its readout has ended.
    void LogdataButtonClick();
    // "Compare with device…": reads the identified instrument into a configuration of its own (the pages stay as they
    // are) and shows what differs from the pages. "Compare with file…": the same with a configuration file of any
    // model. The comparison window stays open beside this one.
    void CompareDeviceButtonClick();
    void CompareFileButtonClick();
    // The comparison window while it is open.
    TCompareForm* compareForm() const { return m_compareForm; }
    // The runtime values page's live monitor.
    RuntimeMonitor* runtimeMonitor() const { return m_monitor; }

    // Tab changes made by the operator: the tab being left loses its highlight, the new one gains it.
    void PageControl1Changing(QWidget* leaving);
    void PageControl1Change();

    void StatusBar1MouseDown(int x, int y);
    void StatusBar1MouseMove(int x, int y);
    void StatusBar1MouseUp(int x, int y);
    // Opens the about box when the last position seen was on the "About..." panel.
    void StatusBar1Click();
    // The modal about box; also opened with F1.
    void ShowAboutBox();

    // Panels of StatusBar1: 0 the current instrument, 1 the operation status, 2 "About...".
    QString statusPanelText(int index) const;
    void setStatusPanelText(int index, const QString& text);

    // A page by object name (ConfigurationSheet, RuntimeSheet, ...); nullptr for an unknown name.
    QWidget* page(const QString& objectName) const;
    bool isPageVisible(const QString& objectName) const;
    // Makes a shown page active without running the operator's tab-change handlers.
    void setActivePage(const QString& objectName);
    // The highlight marks the active page, and the page being transferred during a device read or write.
    bool isPageHighlighted(const QString& objectName) const;
    void setPageHighlighted(const QString& objectName, bool highlighted);

    // The parameter controls of every page: the configuration itself.
    ParameterPages& parameterPages() const { return *m_parameterPages; }
    // Configuration files, default and factory configurations, save and export.
    ConfigurationFiles& configurationFiles() const { return *m_files; }
    // Connect, read, refresh and clear total on the instrument.
    DeviceOperations& deviceOperations() const;

    // Controls, named as their objectName.
    QGroupBox* GroupBox1 = nullptr;
    StatusPanelBar* StatusBar1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* DownloadButton = nullptr;
    QPushButton* UploadButton = nullptr;
    QPushButton* LoadConfigButton = nullptr;
    QPushButton* LoadDefaultButton = nullptr;
    QPushButton* SaveConfigButtonNew = nullptr;
    QPushButton* SaveConfigButton = nullptr;
    QLabel* ModelLabel = nullptr;
    QComboBox* ModelBox = nullptr;
    QComboBox* RevisionBox = nullptr;
    QPushButton* OfflineButton = nullptr;
    QPushButton* FactoryConfigButton = nullptr;
    QPushButton* SaveDefaultButton = nullptr;
    QPushButton* ConnectButton = nullptr;
    QPushButton* ModbusButton = nullptr;
    // "&Bus monitor" of the window's menu (a right click on the window), as the status bar's menu offers it.
    QAction* BusMonitorAction = nullptr;
    QPushButton* RestartButton = nullptr;
    QPushButton* LogdataButton = nullptr;
    QPushButton* CommunicButton = nullptr;
    QPushButton* CompareDeviceButton = nullptr;
    QPushButton* CompareFileButton = nullptr;
    QPushButton* RefeshButton = nullptr;
    QPushButton* ClearTotalButton = nullptr;
    // The Modbus component along the bottom edge: the link, the port setup dialog and the link's status.
    TModbus* Modbus1 = nullptr;

signals:
    // The window has been closed for good: the program ends with it, whatever other window (the port setup, a
    // message) is still on screen, so that the link's thread stops and the port is released.
    void closed();

protected:
    // The first show loads the port settings; closing saves them. A close during a device operation waits for its end.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTopPanel(QVBoxLayout* layout);
    void buildPages(QVBoxLayout* layout);
    void buildHomePage(QWidget* home);
    void buildRuntimeMonitor();
    // Runs a device operation once the monitor, stopped for it, has left the link.
    void runDeviceOperation(std::function<void()> operation);
    void setPageVisible(const QString& objectName, bool visible);
    void currentPageChanged();
    // Shows the differences between the pages and the other side in the comparison window, replacing an open one.
    void showComparison(std::shared_ptr<const void> owner, const ParameterStore& store, const QString& model,
                        const QString& name);
    // The comparison window's way to an item: its page, and the item's control when the page shows it.
    void showComparedItem(const QString& page, const QString& control);

    OperatorDialogs& m_dialogs;
    // The configuration, and the pages that show it.
    ParameterValues* m_parameterValues = nullptr;
    ParameterPages* m_parameterPages = nullptr;
    std::unique_ptr<ConfigurationFiles> m_files;
    std::unique_ptr<WindowTransferView> m_transferView;
    // The device operations on the link, the pages' store and the window's view.
    std::unique_ptr<DeviceSession> m_device;
    // The operator closed the window while a device operation was running: it closes when the operation has ended.
    bool m_closeDeferred = false;
    // Where the reports of the device operations go: a comparison's read writes its report there too.
    ReportEnvironment m_reports{};
    // A comparison's read of the instrument is running: it uses the link and this window's state.
    bool m_comparing = false;
    QPointer<TCompareForm> m_compareForm{};
    RuntimeMonitor* m_monitor = nullptr;
    // The data-log window while it is open; it uses the link and this window's state, so this window outlives it.
    TLogdataForm* m_logWindow = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_shownOnce = false;
    // The first show has applied the port settings file to the link.
    bool m_portSettingsApplied = false;
    // "Connect device" was clicked before that: it runs once they are applied.
    bool m_connectWaiting = false;
    QHash<QString, QWidget*> m_pages;
    QSet<QWidget*> m_highlighted;
    // The page that was active before the current tab change.
    QWidget* m_activePage = nullptr;
    // Nonzero while code changes the active page or the visible tabs: the operator's tab handlers do not run then.
    int m_pageChangesFromCode = 0;
};
