/*
 * Builds and runs the program's main window: a fixed-size window with the transfer and file
 * buttons over a three-panel status bar, one tab per catalogue page, and the Modbus bar along the
 * bottom. The constructor wires the parameter values and pages, the configuration files and a
 * DeviceSession that shares the link, this window's state and the value store. Every button that
 * uses the link goes through runDeviceOperation, so the runtime monitor stops first. DeviceMode
 * (-1 none, 0 offline, anything else connected) drives UpdateModeControls. The first show applies
 * the port settings, and closing waits while anything still holds the link.
 */
#include "DarizForm.h"

#include "BusMonitorForm.h"
#include "ConfigurationFiles.h"
#include "DeviceSession.h"
#include "ImageList.h"
#include "LinkSettings.h"
#include "LogWindowOpening.h"
#include "LogdataForm.h"
#include "Logo.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "ModbusComponent.h"
#include "ModelCatalogue.h"
#include "OperatorDialogs.h"
#include "PageControl.h"
#include "ParameterCatalogue.h"
#include "ParameterPages.h"
#include "ParameterValues.h"
#include "ProgramFileLocation.h"
#include "ProgramVersion.h"
#include "RuntimeMonitor.h"
#include "StartUpForm.h"
#include "StatusPanelBar.h"
#include "WindowTransferView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {

// The client size is fixed by setFixedSize in the constructor; the top panel's buttons and status
// bar are placed by pixel against it.
constexpr int clientWidth = 782;
constexpr int clientHeight = 563;
constexpr int borderWidth = 5;
constexpr int topPanelHeight = 105;
constexpr int pageSpacing = 10;
// The left edge of the "About..." panel is the sum of panel 0's width (300) and panel 1's width
// (370), so a bar-relative x of 670 or more lies on it.
constexpr int aboutPanelLeft = 300 + 370;

// Initial texts of status panels 0 and 1; each starts with a space, as the other status texts set
// in this file do.
const QString noDeviceText = QStringLiteral(" Current Device: no device detected");
const QString noStatusText = QStringLiteral(" Status: no device detected");

// The home page's help text, put into ModelLabel at the end of FormCreate; its paragraphs are
// separated by CR LF pairs, one of them empty.
QString homeHelpText() {
    return QStringLiteral("Please connect your device to the communications bus and click 'Connect Device' to identify "
                          "the model, revision and serial number.") +
           QStringLiteral("\r\nAfter correct identification, you have the possiblity to load and save a configuration "
                          "on your PC and to up- and download settings to and from the device.") +
           QStringLiteral("\r\nClick 'Port Setup' to change e.g. communications port, speed, protocol and bus "
                          "address.") +
           QStringLiteral("\r\n") +
           QStringLiteral("\r\nBy selecting Offline Configuration, you are able to create a custom configuration "
                          "which you can save to your PC. Once you have succesfully connected your device, you can "
                          "load your custom configuration and download it to the unit.") +
           QStringLiteral("\r\nTo enter Offline Configuration, please select your model and (if applicable) firmware "
                          "revision, and click 'Enter offline configuration'.");
}

// Every button is made here. The object name lets findChild locate it by name, as the constructor
// does for the pages' buttons. Auto-default is off, so the button never becomes a default button.
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Holds off the operator's tab-change handlers while code changes pages, also when the change throws.
class CodeChangesPage {
public:
    // Construction raises the counter and destruction lowers it, so nested guards stack. For
    // example, two live guards give 2, and the operator's tab handlers resume only when the count
    // is back at 0.
    explicit CodeChangesPage(int& counter) : m_counter(counter) { ++m_counter; }
    ~CodeChangesPage() { --m_counter; }
    CodeChangesPage(const CodeChangesPage&) = delete;
    CodeChangesPage& operator=(const CodeChangesPage&) = delete;

private:
    // Refers to the form's m_pageChangesFromCode, so a guard must not outlive the form.
    int& m_counter;
};

} // namespace

// Construction order matters here. The sheets exist before ParameterPages takes PageControl1.
// Modbus1 exists before the DeviceSession borrows its thread and link settings. m_device exists
// before buildRuntimeMonitor reads its context.
TDarizForm::TDarizForm(OperatorDialogs& dialogs, FormEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_dialogs(dialogs) {
    setObjectName(QStringLiteral("DarizForm"));
    setWindowTitle(QStringLiteral("Duzozar"));
    // The window icon comes from the same drawn logo, at 64 pixels.
    setWindowIcon(QIcon(QPixmap::fromImage(drawLogo(64))));
    // Tahoma where it is installed; otherwise a condensed sans-serif of about Tahoma's width, so the twelve tabs fit
    // the fixed window width without scroll arrows.
    QFont tahoma;
    tahoma.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    tahoma.setPixelSize(12);
    setFont(tahoma);
    setFixedSize(clientWidth, clientHeight);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    m_layout->setSpacing(0);
    buildTopPanel(m_layout);
    m_layout->addSpacing(pageSpacing);
    buildPages(m_layout);
    // The port roots come from the environment, so a supplied tree replaces the machine's serial
    // ports.
    Modbus1 = new TModbus(m_dialogs, this, ModbusBarOptions{.portRoots = environment.portRoots});
    Modbus1->setObjectName(QStringLiteral("Modbus1"));
    Modbus1->LoadMainWindowProperties(createLampImages(this), TModbus::FirstPort::AfterSettings);
    m_layout->addWidget(Modbus1);
    connect(ModbusButton, &QPushButton::clicked, Modbus1, &TModbus::ModbusSetupClick);
    // A port that will not open says why where the operator looks, not only in the port setup.
    connect(Modbus1->ModConfigForm(), &TModConfigForm::portOpenFailed, this,
            [this](const QString& problem) { setStatusPanelText(1, QStringLiteral(" Status: ") + problem); });
    // ParameterValues gets this window as its state; ParameterPages fills the sheets that
    // buildPages already created in PageControl1.
    m_parameterValues = new ParameterValues(*this, m_dialogs, this);
    m_parameterPages = new ParameterPages(PageControl1, *m_parameterValues, this);
    connect(m_parameterPages, &ParameterPages::statusTextChanged, this,
            [this](const QString& text) { setStatusPanelText(1, text); });
    // The bus monitor shows the password's frames only while the operator shows the password on the Others page.
    Modbus1->SetBusMonitorRegisterLabels(ParameterCatalogue::labelAtRegister);
    BusMonitorAction = new QAction(QStringLiteral("&Bus monitor"), this);
    BusMonitorAction->setObjectName(QStringLiteral("BusMonitorAction"));
    connect(BusMonitorAction, &QAction::triggered, Modbus1, &TModbus::ShowBusMonitor);
    addAction(BusMonitorAction);
    // With this policy, a right click on the window lists its actions, here the single bus monitor
    // entry.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The result of find() is dereferenced without a check, so the catalogue has to hold
    // OthersPasswordEdit; its register's frames stay hidden until the reveal toggle below switches
    // them.
    Modbus1->SetBusMonitorHiddenRegisters(
        {ParameterCatalogue::find(QStringLiteral("OthersPasswordEdit"))->registerAddress});
    connect(m_parameterPages, &ParameterPages::passwordRevealToggled, Modbus1, &TModbus::SetBusMonitorHiddenRevealed);

    // Centres the window on the primary screen's available area; with no primary screen, the
    // window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // An empty path in the environment selects the standard one, derived from the program's file
    // location and executable path.
    SettingsFilePath =
        environment.settingsFilePath.isEmpty()
            ? portSettingsFilePath(ProgramFileLocation::standard(), QCoreApplication::applicationFilePath())
            : environment.settingsFilePath;

    // The version text is handed over as a lambda that reads VersionText when called, because
    // FormCreate fills it only after construction.
    ConfigurationFiles::Environment files =
        ConfigurationFiles::standardEnvironment(SettingsFilePath, [this] { return VersionText; });
    files.defaults = std::move(environment.defaults);
    m_files = std::make_unique<ConfigurationFiles>(this, *this, *m_parameterPages, m_dialogs, std::move(files));
    connect(LoadConfigButton, &QPushButton::clicked, m_files.get(), &ConfigurationFiles::LoadConfigButtonClick);
    connect(LoadDefaultButton, &QPushButton::clicked, m_files.get(), &ConfigurationFiles::LoadDefaultButtonClick);
    connect(SaveConfigButtonNew, &QPushButton::clicked, m_files.get(), &ConfigurationFiles::SaveConfigButtonNewClick);
    connect(SaveConfigButton, &QPushButton::clicked, m_files.get(), &ConfigurationFiles::SaveConfigButtonClick);
    connect(FactoryConfigButton, &QPushButton::clicked, m_files.get(), &ConfigurationFiles::FactoryConfigButtonClick);
    connect(SaveDefaultButton, &QPushButton::clicked, m_files.get(), &ConfigurationFiles::SaveDefaultButtonClick);

    m_transferView = std::make_unique<WindowTransferView>(*this);
    // Without supplied reports, the standard environment is used. In both cases versionText is
    // replaced, so the reports carry this window's version text.
    ReportEnvironment reports = environment.reports.value_or(ReportEnvironment::standard({}));
    reports.versionText = [this] {
        return VersionText;
    };
    m_reports = reports;
    // The session borrows each of these by reference. The bus address is read through a lambda at
    // each use, so a later change in the port setup is seen.
    m_device = std::make_unique<DeviceSession>(DeviceSession::Surroundings{.bus = *Modbus1->ModThread(),
                                                                           .linkSettings = Modbus1->linkSettings(),
                                                                           .state = *this,
                                                                           .store = *m_parameterValues,
                                                                           .dialogs = m_dialogs,
                                                                           .view = *m_transferView,
                                                                           .busAddress =
                                                                               [this] {
                                                                                   return Modbus1->GetBusAddress();
                                                                               }},
                                               std::move(reports));
    // Once the operations go idle after a deferred close, the close is queued, so closeEvent runs
    // again from the event loop rather than inside the operation's callback.
    m_device->operations.setOnIdle([this] {
        if (m_closeDeferred)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    buildRuntimeMonitor();
    // Every operation on the link ends the monitoring first, and starts once the monitor's request has ended.
    const auto operation = [this](auto handler) {
        return [this, handler] {
            runDeviceOperation([this, handler] { (m_device->operations.*handler)(); });
        };
    };
    // Connect goes through this window's own ConnectButtonClick, which holds the click back until
    // the first show has applied the port settings.
    connect(ConnectButton, &QPushButton::clicked, this,
            [this] { runDeviceOperation([this] { ConnectButtonClick(); }); });
    connect(DownloadButton, &QPushButton::clicked, this, operation(&DeviceOperations::DownloadButtonClick));
    connect(RefeshButton, &QPushButton::clicked, this, operation(&DeviceOperations::RefeshButtonClick));
    connect(ClearTotalButton, &QPushButton::clicked, this, operation(&DeviceOperations::ClearTotalButtonClick));
    connect(UploadButton, &QPushButton::clicked, this, operation(&DeviceOperations::UploadButtonClick));
    connect(RestartButton, &QPushButton::clicked, this, operation(&DeviceOperations::RestartButtonClick));
    // The clock and calibration buttons live on the parameter pages.
    const std::pair<const char*, void (DeviceOperations::*)()> pageButtons[] = {
        {"btnUpdateTime", &DeviceOperations::btnUpdateTimeClick},
        {"btnUpdateDate", &DeviceOperations::btnUpdateDateClick},
        {"CalTuneMin", &DeviceOperations::CalTuneMinClick},
        {"CalTuneMax", &DeviceOperations::CalTuneMaxClick},
    };
    // These buttons are looked up by object name among PageControl1's descendants, which
    // ParameterPages created above.
    for (const auto& pageButton : pageButtons) {
        auto* button = PageControl1->findChild<QPushButton*>(QString::fromLatin1(pageButton.first));
        const auto handler = pageButton.second;
        connect(button, &QPushButton::clicked, this, operation(handler));
    }
    connect(LogdataButton, &QPushButton::clicked, this,
            [this] { runDeviceOperation([this] { LogdataButtonClick(); }); });
    connect(CompareDeviceButton, &QPushButton::clicked, this,
            [this] { runDeviceOperation([this] { CompareDeviceButtonClick(); }); });
    // Connected directly, not through runDeviceOperation, so the runtime monitor keeps running for
    // a file comparison.
    connect(CompareFileButton, &QPushButton::clicked, this, &TDarizForm::CompareFileButtonClick);
}

// Defined here, where the forward-declared types held in unique_ptr members are complete, so their
// destructors can be generated.
TDarizForm::~TDarizForm() = default;

// m_device is created in the constructor, so it is set for the window's whole life after that.
DeviceOperations& TDarizForm::deviceOperations() const {
    return m_device->operations;
}

void TDarizForm::buildRuntimeMonitor() {
    // page() returns nullptr for a name the catalogue lacks, so RuntimeSheet has to be one of
    // ModelCatalogue::pages().
    QWidget* runtime = page(QStringLiteral("RuntimeSheet"));
    m_monitor = new RuntimeMonitor(m_device->context, runtime);
    // Below the values and the page's buttons, the rest of the page.
    auto* layout = new QVBoxLayout(runtime);
    layout->setContentsMargins(10, 196, 10, 6);
    layout->addWidget(m_monitor);
    connect(m_monitor, &RuntimeMonitor::statusChanged, this,
            [this](const QString& text) { setStatusPanelText(1, text); });
    // Each sample's three texts go into the value store's display labels for flow rate, total and
    // accumulated total.
    m_monitor->setOnValues([this](const RuntimeReadout::SampleTexts& texts) {
        m_parameterValues->setDisplayText(Param::FlowrateValueLabel, texts.flowRate);
        m_parameterValues->setDisplayText(Param::TotalValueLabel, texts.total);
        m_parameterValues->setDisplayText(Param::AccTotalValueLabel, texts.accumulatedTotal);
    });
    // Only a change that includes the Port field stops the monitor, with no follow-up operation;
    // other link-setting changes leave it running.
    connect(&Modbus1->linkSettings(), &LinkSettings::changed, this, [this](LinkSettings::Fields fields) {
        if (fields.testFlag(LinkSettings::Field::Port))
            m_monitor->stopThen(QStringLiteral("the port changed"), {});
    });
}

void TDarizForm::runDeviceOperation(std::function<void()> operation) {
    // The reason text goes to the monitor, and the operation runs as the monitor's follow-up once
    // it has stopped.
    m_monitor->stopThen(QStringLiteral("another device operation started"), std::move(operation));
}

void TDarizForm::buildTopPanel(QVBoxLayout* layout) {
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(topPanelHeight);
    layout->addWidget(GroupBox1);

    DownloadButton = makeButton(GroupBox1, "DownloadButton", "&Read device");
    UploadButton = makeButton(GroupBox1, "UploadButton", "&Write to device");
    LoadConfigButton = makeButton(GroupBox1, "LoadConfigButton", "&Load Config.");
    LoadDefaultButton = makeButton(GroupBox1, "LoadDefaultButton", "&Default Config.");
    SaveConfigButtonNew = makeButton(GroupBox1, "SaveConfigButtonNew", "&Save Config.");
    SaveConfigButton = makeButton(GroupBox1, "SaveConfigButton", "&Save Config.");
    // Hidden, with the same caption as SaveConfigButtonNew, which is the one shown and enabled.
    SaveConfigButton->hide();
    int left = 10;
    // Five buttons, each 120 wide, placed at 128-pixel steps: x = 10, 138, 266, 394, 522. The
    // hidden SaveConfigButton takes the next slot, at 650.
    for (QPushButton* button :
         {DownloadButton, UploadButton, LoadConfigButton, LoadDefaultButton, SaveConfigButtonNew}) {
        button->setGeometry(left, 14, 120, 32);
        left += 128;
    }
    SaveConfigButton->setGeometry(left, 14, 120, 32);

    StatusBar1 = new StatusPanelBar(GroupBox1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // 10 + 752 + 10 = 772, the window width less the two 5-pixel borders, so the bar is inset 10
    // pixels on each side.
    StatusBar1->setGeometry(10, 60, 752, 35);
    StatusBar1->setBorderWidth(5);
    QFont bold = font();
    bold.setBold(true);
    StatusBar1->setFont(bold);
    // Panel order sets the indices used throughout: 1 is the status panel written by
    // setStatusPanelText(1, ...). The widths 300 + 370 + 74 = 744 fit within the 752-pixel bar.
    StatusBar1->setPanels({
        {.width = 300, .alignment = Qt::AlignLeft, .text = noDeviceText},
        {.width = 370, .alignment = Qt::AlignLeft, .text = noStatusText},
        {.width = 74, .alignment = Qt::AlignHCenter, .text = QStringLiteral("About...")},
    });
    // Mouse down, move and up all recompute AboutHit; the click handler then acts on the last
    // value.
    connect(StatusBar1, &StatusPanelBar::mouseDown, this, &TDarizForm::StatusBar1MouseDown);
    connect(StatusBar1, &StatusPanelBar::mouseMove, this, &TDarizForm::StatusBar1MouseMove);
    connect(StatusBar1, &StatusPanelBar::mouseUp, this, &TDarizForm::StatusBar1MouseUp);
    connect(StatusBar1, &StatusPanelBar::clicked, this, &TDarizForm::StatusBar1Click);
    // The keyboard's way to the about box: the help key, F1.
    auto* aboutKey = new QShortcut(QKeySequence::HelpContents, this);
    aboutKey->setObjectName(QStringLiteral("AboutShortcut"));
    connect(aboutKey, &QShortcut::activated, this, &TDarizForm::ShowAboutBox);
}

void TDarizForm::buildPages(QVBoxLayout* layout) {
    PageControl1 = new PageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // A stretch of 1 gives the pages all the height the top panel and the Modbus bar leave.
    layout->addWidget(PageControl1, 1);
    // One plain sheet per catalogue page, in catalogue order. m_pages is keyed by object name, and
    // QHash::insert keeps the last sheet for a repeated name.
    for (const PageInfo& info : ModelCatalogue::pages()) {
        auto* sheet = new QWidget(PageControl1);
        sheet->setObjectName(info.objectName);
        PageControl1->addTab(sheet, info.caption);
        m_pages.insert(info.objectName, sheet);
    }
    // Seeded with the first current sheet, so the operator's first tab change has a page to
    // un-highlight.
    m_activePage = PageControl1->currentWidget();
    connect(PageControl1, &QTabWidget::currentChanged, this, &TDarizForm::currentPageChanged);

    // Runs after every sheet exists; page() would return nullptr otherwise.
    buildHomePage(page(QString::fromLatin1(ModelCatalogue::homePage)));

    QWidget* runtime = page(QStringLiteral("RuntimeSheet"));
    RefeshButton = makeButton(runtime, "RefeshButton", "R&efresh");
    ClearTotalButton = makeButton(runtime, "ClearTotalButton", "Clear Tot&al");
    RefeshButton->setGeometry(600, 20, 140, 32);
    ClearTotalButton->setGeometry(600, 60, 140, 32);
}

void TDarizForm::buildHomePage(QWidget* home) {
    ModelLabel = new QLabel(home);
    ModelLabel->setObjectName(QStringLiteral("ModelLabel"));
    ModelLabel->setWordWrap(true);
    ModelLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* offlineBox = new QGroupBox(QStringLiteral(" Offline Configuration "), home);
    offlineBox->setObjectName(QStringLiteral("OfflineBox"));
    ModelBox = new QComboBox(offlineBox);
    ModelBox->setObjectName(QStringLiteral("ModelBox"));
    for (const ModelInfo& model : ModelCatalogue::models())
        ModelBox->addItem(model.text);
    // No model is selected at start, so OfflineButtonClick refuses until the operator picks one.
    ModelBox->setCurrentIndex(-1);
    RevisionBox = new QComboBox(offlineBox);
    RevisionBox->setObjectName(QStringLiteral("RevisionBox"));
    RevisionBox->addItem(QStringLiteral("Any revision"));
    RevisionBox->setCurrentIndex(0);
    // RevisionBox holds only "Any revision"; UpdateModeControls also keeps it disabled in every
    // mode.
    RevisionBox->setEnabled(false);
    OfflineButton = makeButton(offlineBox, "OfflineButton", "Enter &offline configuration");
    FactoryConfigButton = makeButton(offlineBox, "FactoryConfigButton", "&Factory Config.");
    SaveDefaultButton = makeButton(offlineBox, "SaveDefaultButton", "Save Defa&ult");
    connect(OfflineButton, &QPushButton::clicked, this, &TDarizForm::OfflineButtonClick);

    auto* offlineLayout = new QGridLayout(offlineBox);
    offlineLayout->addWidget(new QLabel(QStringLiteral("Model:"), offlineBox), 0, 0);
    offlineLayout->addWidget(ModelBox, 0, 1);
    offlineLayout->addWidget(new QLabel(QStringLiteral("Revision:"), offlineBox), 1, 0);
    offlineLayout->addWidget(RevisionBox, 1, 1);
    offlineLayout->addWidget(OfflineButton, 0, 2);
    offlineLayout->addWidget(FactoryConfigButton, 1, 2);
    offlineLayout->addWidget(SaveDefaultButton, 2, 2);
    offlineLayout->setColumnStretch(1, 1);
    OfflineButton->setMinimumWidth(190);

    ConnectButton = makeButton(home, "ConnectButton", "&Connect device");
    ModbusButton = makeButton(home, "ModbusButton", "&Port Setup");
    RestartButton = makeButton(home, "RestartButton", "Res&tart device");
    LogdataButton = makeButton(home, "LogdataButton", "Read lo&g data");
    CommunicButton = makeButton(home, "CommunicButton", "Co&mmunication Setup");
    CommunicButton->hide();
    CompareDeviceButton = makeButton(home, "CompareDeviceButton", "Compare with de&vice…");
    CompareFileButton = makeButton(home, "CompareFileButton", "Compare with f&ile…");
    auto* deviceButtons = new QVBoxLayout;
    // CommunicButton stays in the layout while hidden; a hidden widget takes no space in it.
    for (QPushButton* button : {ConnectButton, ModbusButton, RestartButton, LogdataButton, CommunicButton,
                                CompareDeviceButton, CompareFileButton}) {
        button->setMinimumWidth(160);
        deviceButtons->addWidget(button);
    }
    deviceButtons->addStretch(1);

    auto* lower = new QHBoxLayout;
    lower->addWidget(offlineBox, 1);
    lower->addSpacing(20);
    lower->addLayout(deviceButtons);

    auto* layout = new QVBoxLayout(home);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(ModelLabel);
    layout->addLayout(lower);
    layout->addStretch(1);
}

void TDarizForm::FormCreate() {
    VersionText = versionText(ReadFileVersion());

    // The splash is owned here and destroyed at 440, before the rest of the start-up runs.
    auto splash = std::make_unique<TStartUpForm>(this, VersionText);
    splash->show();
    // Lets the splash paint before the slower work below.
    QCoreApplication::processEvents();

    ClockChanged = false;
    TuneMinCalibrated = false;
    TuneMaxCalibrated = false;
    // -1 means no device; UpdateModeControls reads it at the end of this sequence.
    DeviceMode = -1;

    // An empty model text finds no model, so every page but HOME is hidden and no default
    // configuration loads.
    SelectModel(QString(), 0);
    Modbus1->ModConfigForm()->ApplyMainWindowPresets();

    // The splash stays up for at least one timer interval; its timer fires from inside this loop.
    while (splash->Timer1.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    splash->close();
    splash.reset();

    Modbus1->ModConfigForm()->ApplyStartupRtuTimeOut();
    ModelLabel->setText(homeHelpText());
    UpdateModeControls();
}

// The guard keeps the visibility changes and setCurrentWidget below from running the operator's
// tab handlers. HOME is skipped in the loop and shown afterwards. An unknown text still hides
// every other page and returns false.
bool TDarizForm::SelectModel(const QString& modelText, int firmwareVersion) {
    const CodeChangesPage guard(m_pageChangesFromCode);
    const std::optional<ModelInfo> model = ModelCatalogue::find(modelText);
    const QStringList shown = model ? ModelCatalogue::pagesShown(*model) : QStringList();
    const QString home = QString::fromLatin1(ModelCatalogue::homePage);
    for (const PageInfo& info : ModelCatalogue::pages()) {
        if (info.objectName != home)
            setPageVisible(info.objectName, shown.contains(info.objectName));
    }
    // The default configuration name depends on the model and firmware version; an empty name
    // loads nothing.
    DefaultConfigName = model ? ModelCatalogue::defaultConfigName(model->text, firmwareVersion) : QString();
    if (!DefaultConfigName.isEmpty())
        m_files->LoadDefaultFile(DefaultConfigName);

    setPageVisible(home, true);
    PageControl1->setCurrentWidget(page(home));
    m_activePage = PageControl1->currentWidget();
    // HOME's highlight is set here explicitly, because the guard suppressed the handler that would
    // set it.
    setPageHighlighted(home, true);
    return model.has_value();
}

// Worked case, DeviceMode 0 (offline): Offline reads "Leave", Connect is disabled, Factory and
// Save Default are enabled, Read and Write are disabled, and Compare with file is enabled.
void TDarizForm::UpdateModeControls() {
    const bool none = DeviceMode == -1;
    const bool offline = DeviceMode == 0;
    const bool connected = !none && !offline;
    // Going back to no device closes any open save or export dialog of the configuration files.
    if (none)
        m_files->closeSaveExportDialogs();

    OfflineButton->setText(offline ? QStringLiteral("Leave &offline configuration")
                                   : QStringLiteral("Enter &offline configuration"));
    ConnectButton->setText(connected ? QStringLiteral("Release devi&ce") : QStringLiteral("&Connect device"));
    ModelBox->setEnabled(none);
    RevisionBox->setEnabled(false);
    LoadDefaultButton->setEnabled(!none);
    LoadConfigButton->setEnabled(!none);
    SaveConfigButtonNew->setEnabled(!none);
    UploadButton->setEnabled(connected);
    DownloadButton->setEnabled(connected);
    ConnectButton->setEnabled(!offline);
    CommunicButton->setEnabled(!offline);
    RestartButton->setEnabled(connected);
    // Log data needs both a connected device and LogCapable.
    LogdataButton->setEnabled(connected && LogCapable);
    OfflineButton->setEnabled(!connected);
    FactoryConfigButton->setEnabled(offline);
    SaveDefaultButton->setEnabled(offline);
    RefeshButton->setEnabled(connected);
    ClearTotalButton->setEnabled(connected);
    CompareDeviceButton->setEnabled(connected);
    CompareFileButton->setEnabled(!none);
    m_monitor->setConnected(connected);
}

// Toggles offline mode. OfflineButton is disabled while connected, so the else branches start from
// no device. When SelectModel returns false, DeviceMode stays -1.
void TDarizForm::OfflineButtonClick() {
    if (DeviceMode == 0) {
        DeviceMode = -1;
        SelectModel(QString(), 0);
    } else if (ModelBox->currentIndex() < 0) {
        m_dialogs.showMessage(MessageRequest{.text = QStringLiteral("You have not selected a device for offline "
                                                                    "configuration."),
                                             .caption = QStringLiteral("Please select device"),
                                             .icon = DialogIcon::None,
                                             .buttons = DialogButton::Ok});
    } else if (SelectModel(ModelBox->currentText(), 0)) {
        DeviceMode = 0;
    }
    UpdateModeControls();
}

void TDarizForm::PageControl1Changing(QWidget* leaving) {
    if (leaving)
        setPageHighlighted(leaving->objectName(), false);
}

void TDarizForm::PageControl1Change() {
    if (QWidget* active = PageControl1->currentWidget())
        setPageHighlighted(active->objectName(), true);
}

// Handlers run only for operator changes. While a guard is active they are skipped, but
// m_activePage is still tracked, so the next operator change un-highlights the right page.
void TDarizForm::currentPageChanged() {
    QWidget* active = PageControl1->currentWidget();
    // The inequality check also ignores signals that leave the same page current.
    if (m_pageChangesFromCode == 0 && active != m_activePage) {
        PageControl1Changing(m_activePage);
        PageControl1Change();
    }
    m_activePage = active;
}

// With the bar at 752 by 35: (700, 10) gives true, (669, 10) gives false because it is left of
// 670, and (700, 40) gives false because it is below the bar.
void TDarizForm::StatusBar1MouseDown(int x, int y) {
    AboutHit = x >= aboutPanelLeft && x < StatusBar1->width() && y >= 0 && y < StatusBar1->height();
}

void TDarizForm::StatusBar1MouseMove(int x, int y) {
    StatusBar1MouseDown(x, y);
}

void TDarizForm::StatusBar1MouseUp(int x, int y) {
    StatusBar1MouseDown(x, y);
}

// Uses AboutHit exactly as the mouse handlers last left it.
void TDarizForm::StatusBar1Click() {
    if (AboutHit)
        ShowAboutBox();
}

// A stack dialog run modally; with SplashMode false it acts as the about box, and it is destroyed
// when exec returns.
void TDarizForm::ShowAboutBox() {
    TStartUpForm about(this, VersionText);
    about.SplashMode = false;
    about.exec();
}

QString TDarizForm::statusPanelText(int index) const {
    return StatusBar1->panelText(index);
}

void TDarizForm::setStatusPanelText(int index, const QString& text) {
    StatusBar1->setPanelText(index, text);
}

// QHash::value returns a default-constructed pointer, nullptr, for a missing name.
QWidget* TDarizForm::page(const QString& objectName) const {
    return m_pages.value(objectName);
}

bool TDarizForm::isPageVisible(const QString& objectName) const {
    // An unknown name gives nullptr, indexOf returns -1, and the result is false.
    const int index = PageControl1->indexOf(page(objectName));
    return index >= 0 && PageControl1->isTabVisible(index);
}

// An unknown name changes nothing.
void TDarizForm::setPageVisible(const QString& objectName, bool visible) {
    const int index = PageControl1->indexOf(page(objectName));
    if (index < 0)
        return;
    // A hidden tab is also disabled: Qt's Ctrl+Tab navigation skips only disabled tabs, not hidden ones.
    PageControl1->setTabEnabled(index, visible);
    PageControl1->setTabVisible(index, visible);
}

void TDarizForm::setActivePage(const QString& objectName) {
    // Hidden pages are refused, so this never makes a hidden tab current.
    if (!isPageVisible(objectName))
        return;
    const CodeChangesPage guard(m_pageChangesFromCode);
    PageControl1->setCurrentWidget(page(objectName));
    m_activePage = PageControl1->currentWidget();
}

bool TDarizForm::isPageHighlighted(const QString& objectName) const {
    return m_highlighted.contains(page(objectName));
}

void TDarizForm::setPageHighlighted(const QString& objectName, bool highlighted) {
    QWidget* sheet = page(objectName);
    const int index = PageControl1->indexOf(sheet);
    if (index < 0)
        return;
    if (highlighted)
        m_highlighted.insert(sheet);
    else
        m_highlighted.remove(sheet);
    // Besides the set membership, the tab text takes the palette's highlight colour; an invalid
    // QColor returns the tab to the bar's default colour.
    PageControl1->tabBar()->setTabTextColor(index, highlighted ? palette().color(QPalette::Highlight) : QColor());
}

void TDarizForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show does the work below; later shows, such as restoring from minimised, skip
    // it.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    TModConfigForm* portSetup = Modbus1->ModConfigForm();
    portSetup->LoadSettings(SettingsFilePath);
    // A first run, with no port of the operator's yet: the first port that opens, as the bar does by itself.
    if (!portSetup->settingsNamePort())
        Modbus1->SetAutoPort(true);
    // What went wrong with the settings file, and then with the port it names.
    QStringList problems;
    // A file that could not be read wins over mere warnings. Either one is then joined with the
    // port problem. For example: " Status: port settings file: A; B".
    if (!portSetup->settingsFileProblem().isEmpty()) {
        problems << QStringLiteral("port settings file not read (%1); it is kept and not saved")
                        .arg(portSetup->settingsFileProblem());
    } else if (!portSetup->settingsFileWarnings().isEmpty()) {
        problems << QStringLiteral("port settings file: %1")
                        .arg(portSetup->settingsFileWarnings().join(QStringLiteral("; ")));
    }
    if (!portSetup->portOpenProblem().isEmpty())
        problems << portSetup->portOpenProblem();
    if (!problems.isEmpty())
        setStatusPanelText(1, QStringLiteral(" Status: ") + problems.join(QStringLiteral("; ")));
    Modbus1->SetBusMonitorCapacity(busMonitorCapacity(SettingsFilePath));
    // Set before the queued call, so the deferred ConnectButtonClick passes its check.
    m_portSettingsApplied = true;
    // After the show, from the event loop, as the click itself would have run.
    if (std::exchange(m_connectWaiting, false))
        QMetaObject::invokeMethod(this, &TDarizForm::ConnectButtonClick, Qt::QueuedConnection);
}

void TDarizForm::ConnectButtonClick() {
    // Opening the saved port dispatches events: a click that comes before the operator's line settings are all in
    // force waits for them, so that the identification goes out on the operator's line, not the presets'.
    if (!m_portSettingsApplied) {
        m_connectWaiting = true;
        return;
    }
    m_device->operations.ConnectButtonClick();
}

// A refusal from mayOpenLogWindow returns with nothing opened.
void TDarizForm::LogdataButtonClick() {
    if (!mayOpenLogWindow(m_device->context))
        return;
    auto logWindow = std::make_unique<TLogdataForm>(m_device->context, *Modbus1, this);
    // While this is set, closeEvent defers any close.
    m_logWindow = logWindow.get();
    // It belongs to this disabled window, yet it is the one the operator works in.
    logWindow->setEnabled(true);
    // A local event loop keeps this method here until the log window reports it has disappeared.
    QEventLoop whileVisible;
    connect(logWindow.get(), &TLogdataForm::disappeared, &whileVisible, &QEventLoop::quit);
    logWindow->show();
    // The list scan on show dispatches events, so the operator may have closed the window already.
    if (logWindow->isVisible())
        whileVisible.exec();
    // A readout still finishing when the window closed has returned by now: the loop could not end before it.
    m_transferView->setWindowEnabled(true);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    logWindow.reset();
    m_logWindow = nullptr;
    // A close asked for while the log window was open is queued now that nothing holds the link.
    if (m_closeDeferred)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Worked case: a close during "Read device" sets m_closeDeferred and is ignored; when the
// operations go idle, onIdle queues close(), which then passes both checks.
void TDarizForm::closeEvent(QCloseEvent* event) {
    // The monitoring ends with the window; a poll waiting for its reply ends first.
    if (m_monitor->linkBusy()) {
        m_monitor->stopThen(QStringLiteral("the window closed"), [this] { close(); });
        event->ignore();
        return;
    }
    // The monitor is not busy here, so it stops with no follow-up.
    m_monitor->stopThen(QStringLiteral("the window closed"), {});
    // The running operation uses the link, the pages and this window: they must outlive it.
    if (m_device->operations.busy() || m_logWindow || m_comparing) {
        m_closeDeferred = true;
        setStatusPanelText(1, QStringLiteral(" Status: closing when the current operation has ended..."));
        event->ignore();
        return;
    }
    // Settings are saved only on a close that is accepted.
    Modbus1->ModConfigForm()->SaveSettings(SettingsFilePath);
    QWidget::closeEvent(event);
    // Emitted after the base handler has accepted the close.
    emit closed();
}
