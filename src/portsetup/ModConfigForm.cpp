#include "ModConfigForm.h"

#include "DropDownComboBox.h"
#include "ModThread.h"
#include "PortOpenError.h"
#include "PortSettings.h"
#include "ProfileFile.h"
#include "SettingsFile.h"
#include "UpDownControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace {

const QString noPortItem = QStringLiteral("<< No port selected >>");
const QColor moneyGreen(192, 220, 192);
const QColor activeBorder(180, 180, 180);

template <typename T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    return named(new QLabel(caption, parent), name);
}

QComboBox* dropDownList(QWidget* parent, const char* name, const QStringList& items, int selected) {
    auto* box = named(new QComboBox(parent), name);
    box->addItems(items);
    box->setCurrentIndex(selected);
    return box;
}

// Index of text among the items of box, ignoring case; -1 when none matches.
int findItem(const QComboBox* box, const QString& text) {
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Black or white, whichever reads better on background: the notices have fixed light colours, which the text colour
// of a dark palette (white) would not show on.
QColor readableTextOn(const QColor& background) {
    const auto channel = [](float value) {
        return value <= 0.03928f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
    };
    const float luminance = 0.2126f * channel(background.redF()) + 0.7152f * channel(background.greenF()) +
                            0.0722f * channel(background.blueF());
    // Above this luminance black contrasts more than white.
    return luminance > 0.179f ? QColor(Qt::black) : QColor(Qt::white);
}

QString selectedText(const QComboBox* box) {
    return box->currentIndex() >= 0 ? box->currentText() : QString();
}

} // namespace

TModConfigForm::TModConfigForm(TModThread* thread, QWidget* owner, SerialPortRoots roots)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_thread(thread), m_roots(std::move(roots)) {
    setObjectName(QStringLiteral("ModConfigForm"));
    setModal(false);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    buildCommunicationBox();
    buildModbusBox();
    buildMiscellaneousBox();
    BusMonitorButton = named(new QPushButton(QStringLiteral("Bus &monitor"), this), "BusMonitorButton");
    CloseButton =
        named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("&Close"), this), "CloseButton");
    layout->addWidget(CommunicationBox);
    layout->addWidget(ModbusBox);
    layout->addWidget(MiscellaneousBox);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BusMonitorButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    // Enter only ends an entry here: no button is the dialog's default, so none releases the port or hides the dialog.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // The layout's own height wins where the platform's fonts need more than the designed client area.
    setFixedSize(294, std::max(484, sizeHint().height()));
    connectHandlers();
    FormCreate();
}

TModConfigForm::~TModConfigForm() = default;

void TModConfigForm::buildCommunicationBox() {
    CommunicationBox = named(new QGroupBox(QStringLiteral(" Communication setup "), this), "CommunicationBox");
    auto* grid = new QGridLayout(CommunicationBox);
    grid->setVerticalSpacing(3);
    QWidget* box = CommunicationBox;

    Label8 = label(box, "Label8", QStringLiteral("COM-port:"));
    AllPortsCheckBox = named(new QCheckBox(QStringLiteral("show all"), box), "AllPortsCheckBox");
    AllPortsCheckBox->setToolTip(QStringLiteral("If your port does not show, select this option."));
    ComPortComboBox = named(new DropDownComboBox(box), "ComPortComboBox");
    ComPortComboBox->addItem(QStringLiteral("<< None selected >>"));
    for (int i = 1; i <= 10; ++i)
        ComPortComboBox->addItem(QStringLiteral("COM%1").arg(i));
    ComPortComboBox->setCurrentIndex(0);

    Label9 = label(box, "Label9", QStringLiteral("Bits per second:"));
    ComSpeedComboBox =
        dropDownList(box, "ComSpeedComboBox", PortSettings::speedTexts(), PortSettings::DefaultBaudIndex);
    Label10 = label(box, "Label10", QStringLiteral("Data bits:"));
    ComDatabitsComboBox = dropDownList(box, "ComDatabitsComboBox", PortSettings::dataBitsTexts(), 0);
    Label11 = label(box, "Label11", QStringLiteral("Parity:"));
    ComParityComboBox = dropDownList(box, "ComParityComboBox", PortSettings::parityTexts(), 0);
    Label12 = label(box, "Label12", QStringLiteral("Stop bits:"));
    ComStopbitsComboBox = dropDownList(box, "ComStopbitsComboBox", PortSettings::stopBitsTexts(), 0);

    SpecialButton = named(new QPushButton(QStringLiteral("Special"), box), "SpecialButton");
    SpecialButton->hide();
    SettingsEdit = named(new QLineEdit(QStringLiteral("2400,N,8,1"), box), "SettingsEdit");
    SettingsEdit->setToolTip(QStringLiteral("speed,parity,bits/byte,stopbits"));
    SettingsEdit->hide();

    ReleaseButton = named(new QPushButton(QStringLiteral("&Release"), box), "ReleaseButton");
    ConnectButton = named(new QPushButton(QStringLiteral("Co&nnect"), box), "ConnectButton");
    PortsChangedLabel = label(box, "PortsChangedLabel", QStringLiteral("Ports-list changed:"));
    ComportChanged = named(new QLineEdit(box), "ComportChanged");
    ComportChanged->setReadOnly(true);
    ComportChanged->setAutoFillBackground(true);

    ComportStatusBar = named(new QWidget(box), "ComportStatusBar");
    auto* panels = new QHBoxLayout(ComportStatusBar);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(2);
    const QString panelTexts[2] = {QStringLiteral("Status: "), QStringLiteral("Settings: ")};
    for (int i = 0; i < 2; ++i) {
        m_statusPanels[i] = new QLabel(panelTexts[i], ComportStatusBar);
        m_statusPanels[i]->setObjectName(QStringLiteral("ComportStatusPanel%1").arg(i));
        m_statusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_statusPanels[i]->setFixedWidth(139);
        panels->addWidget(m_statusPanels[i]);
    }
    panels->addStretch();

    grid->addWidget(Label8, 0, 0);
    grid->addWidget(AllPortsCheckBox, 0, 1);
    grid->addWidget(ComPortComboBox, 1, 0, 1, 2);
    grid->addWidget(Label9, 2, 0);
    grid->addWidget(ComSpeedComboBox, 2, 1);
    grid->addWidget(Label10, 3, 0);
    grid->addWidget(ComDatabitsComboBox, 3, 1);
    grid->addWidget(Label11, 4, 0);
    grid->addWidget(ComParityComboBox, 4, 1);
    grid->addWidget(Label12, 5, 0);
    grid->addWidget(ComStopbitsComboBox, 5, 1);
    grid->addWidget(ReleaseButton, 6, 0);
    grid->addWidget(ConnectButton, 6, 1);
    grid->addWidget(PortsChangedLabel, 7, 0);
    grid->addWidget(ComportChanged, 7, 1);
    grid->addWidget(ComportStatusBar, 8, 0, 1, 2);
}

void TModConfigForm::buildModbusBox() {
    ModbusBox = named(new QGroupBox(QStringLiteral(" Modbus setup "), this), "ModbusBox");
    auto* grid = new QGridLayout(ModbusBox);
    grid->setVerticalSpacing(3);
    QWidget* box = ModbusBox;

    Label6 = label(box, "Label6", QStringLiteral("Protocol"));
    ProtocolASCIIRadio = named(new QRadioButton(QStringLiteral("ASCII"), box), "ProtocolASCIIRadio");
    ProtocolASCIIRadio->setToolTip(QStringLiteral("ASCII (Character terminated)"));
    ProtocolRTURadio = named(new QRadioButton(QStringLiteral("RTU"), box), "ProtocolRTURadio");
    ProtocolRTURadio->setToolTip(QStringLiteral("RTU (Time-out terminated)"));
    ProtocolRTURadio->setChecked(true);

    const auto numberEdit = [box](const char* name, int maxLength) {
        auto* edit = named(new QLineEdit(box), name);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        return edit;
    };
    BusAddressLabel = label(box, "BusAddressLabel", QStringLiteral("Slave address"));
    BusAddressEdit = numberEdit("BusAddressEdit", 0);
    BusAddressUpDown = named(new UpDownControl(BusAddressEdit, 1, 255, 1, box), "BusAddressUpDown");
    Label5 = label(box, "Label5", QStringLiteral("Number of tries"));
    RetriesEdit = numberEdit("RetriesEdit", 0);
    RetriesEdit->setReadOnly(true);
    RetriesUpDown =
        named(new UpDownControl(RetriesEdit, PortSettings::MinTries, PortSettings::MaxTries, 3, box), "RetriesUpDown");
    Label4 = label(box, "Label4", QStringLiteral("No response timeout (msec)"));
    ResponseEdit = numberEdit("ResponseEdit", 4);
    ResponseUpDown = named(
        new UpDownControl(ResponseEdit, PortSettings::MinResponseTimeOut, PortSettings::MaxResponseTimeOut, 500, box),
        "ResponseUpDown");
    Label7 = label(box, "Label7", QStringLiteral("RTU time-out (msec, 0 for default)"));
    RTUEdit = numberEdit("RTUEdit", 4);
    RTUUpDown = named(new UpDownControl(RTUEdit, PortSettings::MinRtuTimeOut, PortSettings::MaxRtuTimeOut, 0, box),
                      "RTUUpDown");

    auto* protocols = new QHBoxLayout;
    protocols->addWidget(ProtocolASCIIRadio);
    protocols->addWidget(ProtocolRTURadio);
    grid->addWidget(Label6, 0, 0);
    grid->addLayout(protocols, 0, 1, 1, 2);
    const std::tuple<QLabel*, QLineEdit*, UpDownControl*> rows[] = {{BusAddressLabel, BusAddressEdit, BusAddressUpDown},
                                                                    {Label5, RetriesEdit, RetriesUpDown},
                                                                    {Label4, ResponseEdit, ResponseUpDown},
                                                                    {Label7, RTUEdit, RTUUpDown}};
    int row = 1;
    for (const auto& [caption, edit, upDown] : rows) {
        caption->setWordWrap(true);
        edit->setFixedWidth(50);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(upDown, row, 2);
        ++row;
    }
    FastRepliesCheckBox = named(new QCheckBox(QStringLiteral("&Fast replies"), box), "FastRepliesCheckBox");
    FastRepliesCheckBox->setToolTip(
        QStringLiteral("End a reply as soon as the length its header announces has arrived with a correct checksum; "
                       "any other reply still ends when the line falls silent."));
    grid->addWidget(FastRepliesCheckBox, row, 0, 1, 3);
}

void TModConfigForm::buildMiscellaneousBox() {
    MiscellaneousBox = named(new QGroupBox(QStringLiteral(" Miscellaneous "), this), "MiscellaneousBox");
    auto* column = new QVBoxLayout(MiscellaneousBox);
    column->setSpacing(1);
    LockCheckBox = named(new QCheckBox(QStringLiteral("&Lock settings"), MiscellaneousBox), "LockCheckBox");
    OnTopCheckBox = named(new QCheckBox(QStringLiteral("&Always on top"), MiscellaneousBox), "OnTopCheckBox");
    TN700ProtocolCheckBox =
        named(new QCheckBox(QStringLiteral("&TN700 Mode"), MiscellaneousBox), "TN700ProtocolCheckBox");
    column->addWidget(LockCheckBox);
    column->addWidget(OnTopCheckBox);
    column->addWidget(TN700ProtocolCheckBox);
}

void TModConfigForm::connectHandlers() {
    connect(ComPortComboBox, &QComboBox::activated, this, &TModConfigForm::ComPortComboBoxSelect);
    connect(ComPortComboBox, &DropDownComboBox::droppedDown, this, &TModConfigForm::ComPortComboBoxDropDown);
    // The closed list shows the selected port's device too, not only the open one.
    connect(ComPortComboBox, &QComboBox::currentIndexChanged, this, &TModConfigForm::showSelectedPortDevice);
    connect(ComSpeedComboBox, &QComboBox::activated, this, &TModConfigForm::ComSpeedComboBoxSelect);
    connect(ComDatabitsComboBox, &QComboBox::activated, this, &TModConfigForm::ComDatabitsComboBoxSelect);
    connect(ComParityComboBox, &QComboBox::activated, this, &TModConfigForm::ComParityComboBoxSelect);
    connect(ComStopbitsComboBox, &QComboBox::activated, this, &TModConfigForm::ComStopbitsComboBoxSelect);
    connect(ConnectButton, &QPushButton::clicked, this, &TModConfigForm::ConnectButtonClick);
    connect(ReleaseButton, &QPushButton::clicked, this, &TModConfigForm::ReleaseButtonClick);
    connect(ProtocolASCIIRadio, &QRadioButton::clicked, this, &TModConfigForm::ProtocolASCIIRadioClick);
    connect(ProtocolRTURadio, &QRadioButton::clicked, this, &TModConfigForm::ProtocolRTURadioClick);
    connect(RetriesEdit, &QLineEdit::textChanged, this, &TModConfigForm::RetriesEditChange);
    connect(RetriesUpDown, &UpDownControl::clicked, this, &TModConfigForm::RetriesUpDownClick);
    connect(ResponseEdit, &QLineEdit::textChanged, this, &TModConfigForm::ResponseEditChange);
    connect(ResponseUpDown, &UpDownControl::clicked, this, &TModConfigForm::ResponseUpDownClick);
    connect(RTUEdit, &QLineEdit::textChanged, this, &TModConfigForm::RTUEditChange);
    connect(RTUUpDown, &UpDownControl::clicked, this, &TModConfigForm::RTUUpDownClick);
    connect(BusAddressEdit, &QLineEdit::textChanged, this, &TModConfigForm::BusAddressEditChange);
    connect(FastRepliesCheckBox, &QCheckBox::clicked, this, &TModConfigForm::FastRepliesCheckBoxClick);
    connect(TN700ProtocolCheckBox, &QCheckBox::clicked, this, &TModConfigForm::TN700ProtocolCheckBoxClick);
    connect(OnTopCheckBox, &QCheckBox::clicked, this, &TModConfigForm::OnTopCheckBoxClick);
    connect(CloseButton, &QPushButton::clicked, this, &TModConfigForm::CloseButtonClick);
    connect(BusMonitorButton, &QPushButton::clicked, this, &TModConfigForm::busMonitorRequested);
    // Key filtering (CheckKeyPress) and leaving the edits (the ...EditExit handlers).
    for (QLineEdit* edit : {BusAddressEdit, RetriesEdit, ResponseEdit, RTUEdit})
        edit->installEventFilter(this);
}

void TModConfigForm::FormCreate() {
    m_showAddress = true;
    setWindowTitle(QApplication::applicationDisplayName() + QStringLiteral(" - Port Setup"));
    RefreshFromThread();
    setPortsChangedNotice({}, QApplication::palette(ComportChanged).color(QPalette::Base), {});
}

bool TModConfigForm::locked() const {
    return LockCheckBox->isChecked();
}

int TModConfigForm::editNumber(const QLineEdit* edit, int fallback) {
    return parseProfileInteger(edit->text()).value_or(fallback);
}

// Readers ------------------------------------------------------------------------------------------------------------

int TModConfigForm::GetPort() {
    if (ComPortComboBox->currentIndex() < 0) {
        ComPortComboBox->setCurrentIndex(0);
        return 0;
    }
    bool ok = false;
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
    const int index = ComSpeedComboBox->currentIndex();
    return index >= 0 && index <= 8 ? index : 3;
}

int TModConfigForm::GetDataBits() const {
    return ComDatabitsComboBox->currentIndex() == 1 ? 1 : 0;
}

int TModConfigForm::GetParity() const {
    const int index = ComParityComboBox->currentIndex();
    return index == 1 || index == 2 ? index : 0;
}

int TModConfigForm::GetStopBits() const {
    return ComStopbitsComboBox->currentIndex() == 1 ? 1 : 0;
}

bool TModConfigForm::IsRtu() const {
    return ProtocolRTURadio->isChecked();
}

int TModConfigForm::GetTries() const {
    return RetriesUpDown->position();
}

int TModConfigForm::GetBusAddress() const {
    return BusAddressUpDown->position();
}

// Programmatic setters ----------------------------------------------------------------------------------------------

void TModConfigForm::SetSpeed(int index) {
    if (locked() || index == GetSpeedIndex())
        return;
    if (index >= 0 && index <= 8)
        ComSpeedComboBox->setCurrentIndex(index);
    ComSpeedComboBoxSelect();
    UpdateComportStatus();
}

void TModConfigForm::SetDataBits(int code) {
    if (locked() || code == GetDataBits())
        return;
    if (code >= 0 && code < ComDatabitsComboBox->count())
        ComDatabitsComboBox->setCurrentIndex(code);
    ComDatabitsComboBoxSelect();
    UpdateComportStatus();
}

void TModConfigForm::SetParity(int code) {
    if (locked() || code == GetParity())
        return;
    if (code >= 0 && code < ComParityComboBox->count())
        ComParityComboBox->setCurrentIndex(code);
    ComParityComboBoxSelect();
    UpdateComportStatus();
}

void TModConfigForm::SetStopBits(int code) {
    if (locked() || code == GetStopBits())
        return;
    if (code >= 0 && code < ComStopbitsComboBox->count())
        ComStopbitsComboBox->setCurrentIndex(code);
    ComStopbitsComboBoxSelect();
    UpdateComportStatus();
}

void TModConfigForm::SetProtocol(bool rtu) {
    if (locked() || rtu == IsRtu())
        return;
    (rtu ? ProtocolRTURadio : ProtocolASCIIRadio)->setChecked(true);
    ApplyProtocol();
}

void TModConfigForm::SetPort(int number) {
    if (locked() || number == GetPort())
        return;
    SelectPortInList(number);
    ComPortComboBoxSelect();
    UpdateComportStatus();
}

void TModConfigForm::SelectPortInList(int number) {
    if (number == 0) {
        ComPortComboBox->setCurrentIndex(0);
        return;
    }
    const int index = findItem(ComPortComboBox, QStringLiteral("COM%1").arg(number));
    if (index >= 0)
        ComPortComboBox->setCurrentIndex(index);
}

void TModConfigForm::SetResponseTimeOut(int ms) {
    if (locked() || ms < PortSettings::MinResponseTimeOut || ms > PortSettings::MaxResponseTimeOut ||
        ms == ResponseUpDown->position())
        return;
    ResponseUpDown->setPosition(ms);
    if (m_thread)
        m_thread->SetResponseTimeOut(static_cast<std::uint32_t>(ms));
}

void TModConfigForm::SetRtuTimeOut(int ms) {
    if (locked() || ms < PortSettings::MinRtuTimeOut || ms > PortSettings::MaxRtuTimeOut || ms == RTUUpDown->position())
        return;
    RTUUpDown->setPosition(ms);
    if (m_thread)
        m_thread->SetRtuTimeOut(static_cast<std::uint32_t>(ms));
}

void TModConfigForm::SetTries(int tries) {
    if (locked() || tries < PortSettings::MinTries || tries > PortSettings::MaxTries ||
        tries == RetriesUpDown->position())
        return;
    RetriesUpDown->setPosition(tries);
    if (m_thread)
        m_thread->Tries = tries;
}

void TModConfigForm::SetFastReplies(bool on) {
    if (locked() || on == FastRepliesCheckBox->isChecked())
        return;
    FastRepliesCheckBox->setChecked(on);
    FastRepliesCheckBoxClick();
}

void TModConfigForm::SetBusAddress(int address) {
    if (address == 0)
        return;
    BusAddressUpDown->setPosition(address);
}

void TModConfigForm::ShowAddressControls(bool show) {
    m_showAddress = show;
    for (QWidget* control : {static_cast<QWidget*>(BusAddressLabel), static_cast<QWidget*>(BusAddressEdit),
                             static_cast<QWidget*>(BusAddressUpDown)})
        control->setVisible(show);
}

// Thread state ------------------------------------------------------------------------------------------------------

void TModConfigForm::RefreshFromThread() {
    if (!m_thread)
        return;
    const int baudIndex = m_thread->baudIndex();
    const bool rtu = m_thread->Protocol != 0;
    const int tries = m_thread->Tries;
    const int responseTimeOut = static_cast<int>(m_thread->responseTimeOut());
    const int rtuTimeOut = static_cast<int>(m_thread->rtuTimeOut());
    const bool tn700 = m_thread->TN700Mode;
    const bool fastReplies = m_thread->FastReplies;
    const int port = m_thread->portNumber();

    RefreshPortList();
    SetPort(port);
    ComportChanged->clear();
    SetSpeed(baudIndex);
    SetProtocol(rtu);
    RetriesUpDown->setPosition(tries);
    ResponseUpDown->setPosition(responseTimeOut);
    RTUUpDown->setPosition(rtuTimeOut);
    TN700ProtocolCheckBox->setChecked(tn700);
    FastRepliesCheckBox->setChecked(fastReplies);
    UpdateComportStatus();
}

void TModConfigForm::UpdateComportStatus() {
    if (!m_thread) {
        m_statusPanels[0]->setText(QStringLiteral("Status: No Modbus thread."));
        m_statusPanels[1]->setText(QStringLiteral("Settings: No Modbus thread."));
        return;
    }
    m_statusPanels[1]->setText(QStringLiteral("Settings: ") + m_thread->GetSettingsText());
    const bool open = m_thread->isPortOpen();
    m_statusPanels[0]->setText(open ? QStringLiteral("Status: Connected.") : QStringLiteral("Status: Not connected."));
    // A port that would not open shows no message; its reason (most often no rights to the device) is the status's
    // tooltip, so the technician can find it.
    const int port = m_thread->portNumber();
    const int error = open || port == 0 ? 0 : m_thread->openError();
    QString reason;
    if (error != 0) {
        const QString device = portDevice(port);
        reason = QStringLiteral("COM%1: ").arg(port) + (device.isEmpty() ? QString() : device + QStringLiteral(": ")) +
                 portOpenErrorText(error);
    }
    m_statusPanels[0]->setToolTip(reason);
}

QString TModConfigForm::comportStatusText(int panel) const {
    return panel == 0 || panel == 1 ? m_statusPanels[panel]->text() : QString();
}

void TModConfigForm::ApplyProtocol() {
    if (m_thread)
        m_thread->Protocol = ProtocolASCIIRadio->isChecked() ? ModbusProtocolAscii : ModbusProtocolRtu;
}

// Port list ---------------------------------------------------------------------------------------------------------

bool TModConfigForm::EnumerateSerialPorts(QString& names, QString& devices) {
    bool readable = false;
    const QList<SystemSerialPort> systemPorts = scanSystemSerialPorts(m_roots, &readable);
    const QList<ComPort> ports = m_portMap.resolve(systemPorts);
    QStringList nameList;
    QStringList deviceList;
    m_portDescriptions.clear();
    for (const ComPort& port : ports) {
        nameList << QStringLiteral("COM%1").arg(port.number);
        deviceList << port.devicePath;
        m_portDescriptions << port.description;
    }
    if (m_thread)
        m_thread->SetResolver(ComPortMap::resolverOf(ports));
    names = nameList.join(QStringLiteral("\r\n"));
    devices = deviceList.join(QStringLiteral("\r\n"));
    return readable;
}

void TModConfigForm::setPortsChangedNotice(const QString& text, const QColor& colour, const QString& detail) {
    ComportChanged->setText(text);
    ComportChanged->setToolTip(detail);
    QPalette palette = ComportChanged->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Text, readableTextOn(colour));
    ComportChanged->setPalette(palette);
}

void TModConfigForm::RefreshPortList() {
    const QString remembered = selectedText(ComPortComboBox);
    const QStringList oldNames = m_portNames;
    const QStringList oldDevices = m_portDevices;
    m_portNames.clear();
    m_portDevices.clear();

    QString names;
    QString devices;
    EnumerateSerialPorts(names, devices);
    if (!names.isEmpty()) {
        m_portNames = names.split(QStringLiteral("\r\n"));
        m_portDevices = devices.split(QStringLiteral("\r\n"));
    }

    const auto detailOf = [this](qsizetype index) {
        if (index < 0)
            return QString();
        const QString& description = m_portDescriptions.at(index);
        return description.isEmpty() ? m_portDevices.at(index)
                                     : m_portDevices.at(index) + QStringLiteral(" - ") + description;
    };
    QStringList items{noPortItem};
    QStringList tips{QString()};
    for (int number = 1; number <= ComPortMap::MaxComNumber; ++number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        const qsizetype found = m_portNames.indexOf(name);
        if (found >= 0 || AllPortsCheckBox->isChecked()) {
            items << name;
            tips << detailOf(found);
            if (!oldNames.contains(name))
                setPortsChangedNotice(QStringLiteral(" New port found: ") + name, moneyGreen, detailOf(found));
        } else if (const qsizetype old = oldNames.indexOf(name); old >= 0) {
            setPortsChangedNotice(QStringLiteral(" Port removed: ") + name, activeBorder, oldDevices.value(old));
        }
    }

    const QSignalBlocker blocker(ComPortComboBox);
    ComPortComboBox->clear();
    ComPortComboBox->addItems(items);
    for (int i = 0; i < tips.size(); ++i)
        ComPortComboBox->setItemData(i, tips.at(i), Qt::ToolTipRole);
    ComPortComboBox->setCurrentIndex(std::max(0, findItem(ComPortComboBox, remembered)));
    showSelectedPortDevice();
}

QString TModConfigForm::portDevice(int number) const {
    return m_portDevices.value(m_portNames.indexOf(QStringLiteral("COM%1").arg(number)));
}

void TModConfigForm::showSelectedPortDevice() {
    ComPortComboBox->setToolTip(ComPortComboBox->currentData(Qt::ToolTipRole).toString());
}

// Settings file -----------------------------------------------------------------------------------------------------

void TModConfigForm::LoadSettings(const QString& filePath) {
    const SettingsFile file = SettingsFile::read(filePath);
    m_settingsFileProblem = file.canBeSaved() ? QString() : file.error;
    const ProfileFile& settings = file.profile;
    // The operator's port mappings first, so that the saved port can be one of them. The notices of this refresh
    // would only repeat the mappings, so they are not shown.
    const int openPort = m_thread && m_thread->isPortOpen() ? m_thread->portNumber() : 0;
    const QString openDevice = portDevice(openPort);
    m_portMap.loadAssignments(settings);
    RefreshPortList();
    ComportChanged->clear();
    // The port opened at start-up may be a COM number that the mappings give to another device (the simulator's
    // link): the link follows the number, as the setters below leave a port that is already selected alone.
    if (openPort != 0 && portDevice(openPort) != openDevice)
        m_thread->OpenPort(openPort, m_thread->baudIndex(), m_thread->dataBitsCode(), m_thread->parityCode(),
                           m_thread->stopBitsCode());

    QList<PortSettings::Warning> warnings;
    const PortSettings saved = PortSettings::read(settings, currentSettings(), &warnings);
    m_settingsFileWarnings.clear();
    for (const PortSettings::Warning& warning : warnings)
        m_settingsFileWarnings << warning.text;
    m_settingsNamePort = settings.contains(PortSettings::SectionName, QStringLiteral("Port"));
    SetPort(saved.port);
    // The main window opens no port before its settings are read: the list may already show the saved port, which
    // is then opened here.
    if (m_settingsNamePort && m_thread && !m_thread->isPortOpen() && GetPort() == saved.port)
        ComPortComboBoxSelect();
    SetProtocol(saved.rtu);
    SetSpeed(saved.baudIndex);
    SetDataBits(saved.dataBits);
    SetParity(saved.parity);
    SetStopBits(saved.stopBits);
    SetTries(saved.tries);
    RetriesEdit->setText(QString::number(RetriesUpDown->position()));
    SetResponseTimeOut(saved.responseTimeOut);
    ResponseEdit->setText(QString::number(ResponseUpDown->position()));
    SetRtuTimeOut(saved.rtuTimeOut);
    RTUEdit->setText(QString::number(RTUUpDown->position()));
    SetFastReplies(saved.fastReplies);

    RefreshFromThread();
}

PortSettings TModConfigForm::currentSettings() const {
    return PortSettings{
        .port = ComPortComboBox->currentIndex() <= 0 ? 0 : ComPortMap::comNumber(ComPortComboBox->currentText()),
        .rtu = IsRtu(),
        .baudIndex = GetSpeedIndex(),
        .dataBits = GetDataBits(),
        .parity = GetParity(),
        .stopBits = GetStopBits(),
        .tries = RetriesUpDown->position(),
        .responseTimeOut = ResponseUpDown->position(),
        .rtuTimeOut = RTUUpDown->position(),
        .fastReplies = FastRepliesCheckBox->isChecked()};
}

bool TModConfigForm::SaveSettings(const QString& filePath, QString* errorText) {
    // A file that could not be read is kept as it is: written over, it would lose whatever else it held.
    SettingsFile file = SettingsFile::read(filePath);
    if (!m_settingsFileProblem.isEmpty() || !file.canBeSaved()) {
        if (errorText)
            *errorText = QStringLiteral("%1 could not be read (%2) and is kept as it is")
                             .arg(filePath, m_settingsFileProblem.isEmpty() ? file.error : m_settingsFileProblem);
        return false;
    }
    ProfileFile& settings = file.profile;
    currentSettings().write(settings);
    m_portMap.storeAssignments(settings);
    return settings.save(filePath, errorText);
}

// Main-window presets -----------------------------------------------------------------------------------------------

void TModConfigForm::ApplyMainWindowPresets() {
    setWindowTitle(QStringLiteral("Port Setup"));
    SetSpeed(3);
    SetDataBits(0);
    SetParity(0);
    SetStopBits(0);
    SetProtocol(true);
    Label4->setText(QStringLiteral("No response time-out"));
    MiscellaneousBox->hide();
}

void TModConfigForm::ApplyStartupRtuTimeOut() {
    RTUEdit->setText(QStringLiteral("20"));
    SetRtuTimeOut(20);
}

// Event handlers ----------------------------------------------------------------------------------------------------

void TModConfigForm::ComPortComboBoxSelect() {
    if (!m_thread)
        return;
    m_thread->OpenPort(GetPort(), GetSpeedIndex(), GetDataBits(), GetParity(), GetStopBits());
    UpdateComportStatus();
}

void TModConfigForm::ConnectButtonClick() {
    ComPortComboBoxSelect();
}

void TModConfigForm::ReleaseButtonClick() {
    if (!m_thread)
        return;
    m_thread->ClosePort();
    UpdateComportStatus();
}

void TModConfigForm::ComPortComboBoxDropDown() {
    RefreshPortList();
}

void TModConfigForm::ComSpeedComboBoxSelect() {
    if (!m_thread)
        return;
    m_thread->SetBaudIndex(GetSpeedIndex());
    UpdateComportStatus();
}

void TModConfigForm::ComDatabitsComboBoxSelect() {
    if (!m_thread)
        return;
    m_thread->SetDataBits(GetDataBits());
    UpdateComportStatus();
}

void TModConfigForm::ComParityComboBoxSelect() {
    if (!m_thread)
        return;
    m_thread->SetParity(GetParity());
    UpdateComportStatus();
}

void TModConfigForm::ComStopbitsComboBoxSelect() {
    if (!m_thread)
        return;
    m_thread->SetStopBits(GetStopBits());
    UpdateComportStatus();
}

void TModConfigForm::ProtocolASCIIRadioClick() {
    ApplyProtocol();
}

void TModConfigForm::ProtocolRTURadioClick() {
    ApplyProtocol();
}

void TModConfigForm::RetriesEditChange() {
    RetriesUpDown->setPosition(editNumber(RetriesEdit, RetriesUpDown->position()));
    RetriesUpDownClick();
}

void TModConfigForm::RetriesUpDownClick() {
    if (m_thread)
        m_thread->Tries = RetriesUpDown->position();
}

void TModConfigForm::RetriesEditExit() {
    RetriesEdit->setText(QString::number(RetriesUpDown->position()));
}

void TModConfigForm::ResponseEditChange() {
    ResponseUpDown->setPosition(editNumber(ResponseEdit, ResponseUpDown->position()));
    ResponseUpDownClick();
}

void TModConfigForm::ResponseUpDownClick() {
    if (m_thread)
        m_thread->SetResponseTimeOut(static_cast<std::uint32_t>(ResponseUpDown->position()));
}

void TModConfigForm::ResponseEditExit() {
    ResponseEdit->setText(QString::number(ResponseUpDown->position()));
}

void TModConfigForm::RTUEditChange() {
    RTUUpDown->setPosition(editNumber(RTUEdit, RTUUpDown->position()));
    RTUUpDownClick();
}

void TModConfigForm::RTUUpDownClick() {
    if (m_thread)
        m_thread->SetRtuTimeOut(static_cast<std::uint32_t>(RTUUpDown->position()));
}

void TModConfigForm::RTUEditExit() {
    RTUEdit->setText(QString::number(RTUUpDown->position()));
}

void TModConfigForm::BusAddressEditChange() {
    BusAddressUpDown->setPosition(editNumber(BusAddressEdit, BusAddressUpDown->position()));
}

void TModConfigForm::BusAddressEditExit() {
    BusAddressEdit->setText(QString::number(BusAddressUpDown->position()));
}

void TModConfigForm::FastRepliesCheckBoxClick() {
    if (m_thread)
        m_thread->FastReplies = FastRepliesCheckBox->isChecked();
}

void TModConfigForm::TN700ProtocolCheckBoxClick() {
    if (m_thread)
        m_thread->TN700Mode = TN700ProtocolCheckBox->isChecked();
}

void TModConfigForm::OnTopCheckBoxClick() {
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, OnTopCheckBox->isChecked());
    // Changing a window flag hides the window.
    if (wasVisible)
        show();
}

void TModConfigForm::CloseButtonClick() {
    hide();
}

void TModConfigForm::FormShow() {
    CloseButton->setFocus();
    QWidget* active = QApplication::activeWindow();
    if (active == this)
        active = nullptr;
    QWidget* reference = active ? active : (parentWidget() ? parentWidget()->window() : nullptr);
    if (!reference)
        return;
    const QRect frame = frameGeometry();
    const QRect referenceFrame = reference->frameGeometry();
    int left = referenceFrame.left() - frame.width();
    if (left < 0) {
        left = 0;
        if (active && screen() && screen()->geometry().width() > active->frameGeometry().width() + frame.width())
            active->move(frame.width(), active->frameGeometry().top());
    }
    const int top = referenceFrame.top() + (referenceFrame.height() - frame.height()) / 2;
    move(left, top);
}

void TModConfigForm::FormDeactivate() {
    CloseButton->setFocus();
}

void TModConfigForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TModConfigForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
}

bool TModConfigForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // CheckKeyPress: of the keys that type a printable character only digits pass; backspace, navigation,
        // clipboard shortcuts and focus changes type none and are left alone.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.front().isPrint() && !(key->modifiers() & Qt::ControlModifier);
        if (printable && (text.front() < u'0' || text.front() > u'9'))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == RetriesEdit)
            RetriesEditExit();
        else if (watched == ResponseEdit)
            ResponseEditExit();
        else if (watched == RTUEdit)
            RTUEditExit();
        else if (watched == BusAddressEdit)
            BusAddressEditExit();
    }
    return QDialog::eventFilter(watched, event);
}
