/*
 * Builds the port setup dialog. The constructor creates the three group boxes, then fixes the
 * size, connects each control to its handler, shows the current values and runs FormCreate, in
 * that order, so every control exists before it is wired or filled. The settings live in a
 * LinkSettings that is either the caller's or one the dialog owns, and m_binding ties them to the
 * link. The dialog is modeless, Close only hides it, and on each program-requested show it places
 * itself beside the active window. An event filter lets only digits into the four number edits and
 * calls their Exit handlers on focus loss.
 */
#include "ModConfigForm.h"

#include "DropDownComboBox.h"
#include "FindInstrumentForm.h"
#include "ModThread.h"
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
#include <tuple>

// The dialog's controls, their layout and placement, and the window behaviour (always on top, closing, leaving an
// edit). What the controls hold is bound in ModConfigFormSettings.cpp, the port list in ModConfigFormPorts.cpp.

namespace {

template <typename T>
T* named(T* widget, const char* name) {
    // The widget is returned unchanged, so creating, naming and storing a control fit in one
    // expression.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    return named(new QLabel(caption, parent), name);
}

// selected is an index into items; the items are expected in the order of the codes the settings
// use.
QComboBox* dropDownList(QWidget* parent, const char* name, const QStringList& items, int selected) {
    auto* box = named(new QComboBox(parent), name);
    box->addItems(items);
    box->setCurrentIndex(selected);
    return box;
}

} // namespace

// With CustomizeWindowHint, only the hinted title bar parts are shown: title, system menu and
// close button, with no minimize or maximize. When settings is null, the dialog creates and owns
// its own LinkSettings; otherwise it works on the caller's.
TModConfigForm::TModConfigForm(TModThread* thread, QWidget* owner, SerialPortRoots roots, LinkSettings* settings)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_thread(thread), m_roots(std::move(roots)), m_ownSettings(settings ? nullptr : std::make_unique<LinkSettings>()),
      m_settings(settings ? *settings : *m_ownSettings), m_binding(m_settings, thread) {
    setObjectName(QStringLiteral("ModConfigForm"));
    // Modeless, so the main window stays usable while the setup is open.
    setModal(false);
    QFont small = font();
    small.setPointSize(8);
    // setFont on the dialog passes the 8 point size on to every control built afterwards.
    setFont(small);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    buildCommunicationBox();
    buildModbusBox();
    buildMiscellaneousBox();
    BusMonitorButton = named(new QPushButton(QStringLiteral("Bus &monitor"), this), "BusMonitorButton");
    FindInstrumentButton =
        named(new QPushButton(QStringLiteral("&Find instrument\u2026"), this), "FindInstrumentButton");
    CloseButton =
        named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("&Close"), this), "CloseButton");
    layout->addWidget(CommunicationBox);
    layout->addWidget(ModbusBox);
    layout->addWidget(MiscellaneousBox);
    layout->addStretch();
    layout->addWidget(FindInstrumentButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BusMonitorButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    // Enter only ends an entry here: no button is the dialog's default, so none releases the port or hides the dialog.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // fitHeight runs after all three boxes and the buttons are in the layout, so the measured
    // height includes them.
    fitHeight();
    connectHandlers();
    showValues();
    FormCreate();
}

TModConfigForm::~TModConfigForm() = default;

void TModConfigForm::fitHeight() {
    // The layout's own height wins where the platform's fonts, or the reason a port would not open, need more than
    // the designed client area.
    constexpr int DesignedWidth = 294;
    // The height-for-width path is taken when word-wrapped labels make the height depend on the
    // width. A layout that needs 520 pixels at width 294 gets 520; one that needs 430 gets the
    // designed 484.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(DesignedWidth)
                                                     : layout()->totalSizeHint().height();
    // A fixed size: the user cannot resize the dialog, and the layout is laid out at exactly this
    // width.
    setFixedSize(DesignedWidth, std::max(484, needed));
}

void TModConfigForm::buildCommunicationBox() {
    CommunicationBox = named(new QGroupBox(QStringLiteral(" Communication setup "), this), "CommunicationBox");
    auto* grid = new QGridLayout(CommunicationBox);
    grid->setVerticalSpacing(3);
    QWidget* box = CommunicationBox;

    Label8 = label(box, "Label8", QStringLiteral("COM-port:"));
    AllPortsCheckBox = named(new QCheckBox(QStringLiteral("show all"), box), "AllPortsCheckBox");
    AllPortsCheckBox->setToolTip(QStringLiteral("If your port does not show, select this option."));
    // The drop-down announces each opening, so the port list can be refilled just before it is
    // shown.
    ComPortComboBox = named(new DropDownComboBox(box), "ComPortComboBox");
    // Entry 0 stands for no port and COMn follows at index n, matching the settings' port number
    // where 0 means none.
    ComPortComboBox->addItem(QStringLiteral("<< None selected >>"));
    for (int i = 1; i <= 10; ++i)
        ComPortComboBox->addItem(QStringLiteral("COM%1").arg(i));
    ComPortComboBox->setCurrentIndex(0);
    NetworkAddressEdit = named(new QLineEdit(box), "NetworkAddressEdit");
    NetworkAddressEdit->setPlaceholderText(QStringLiteral("or network address, then Enter"));
    NetworkAddressEdit->setToolTip(QStringLiteral("tcp://HOST[:PORT]: Modbus TCP (port 502 unless given)\n"
                                                  "socket://HOST:PORT: RTU or ASCII frames over TCP"));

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
    // autoFillBackground makes the widget paint its palette's background, so the color set for the
    // ports-changed notice shows.
    ComportChanged->setAutoFillBackground(true);

    ComportStatusBar = named(new QWidget(box), "ComportStatusBar");
    auto* panels = new QHBoxLayout(ComportStatusBar);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(2);
    // Two panels of 139 pixels each, named ComportStatusPanel0 and ComportStatusPanel1, hold the
    // status and the line settings.
    const QString panelTexts[2] = {QStringLiteral("Status: "), QStringLiteral("Settings: ")};
    for (int i = 0; i < 2; ++i) {
        m_statusPanels[i] = new QLabel(panelTexts[i], ComportStatusBar);
        m_statusPanels[i]->setObjectName(QStringLiteral("ComportStatusPanel%1").arg(i));
        m_statusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_statusPanels[i]->setFixedWidth(139);
        panels->addWidget(m_statusPanels[i]);
    }
    panels->addStretch();
    // Starts hidden and is word-wrapped, so a long reason grows the dialog rather than widening
    // it. Mouse selection lets its text be copied.
    m_openProblemLabel = named(new QLabel(box), "ComportOpenProblem");
    m_openProblemLabel->setWordWrap(true);
    m_openProblemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openProblemLabel->hide();

    grid->addWidget(Label8, 0, 0);
    grid->addWidget(AllPortsCheckBox, 0, 1);
    // Rows 0 to 10 of a two-column grid; the port list, the network address, the status bar and
    // the open-problem label span both columns.
    grid->addWidget(ComPortComboBox, 1, 0, 1, 2);
    grid->addWidget(NetworkAddressEdit, 2, 0, 1, 2);
    grid->addWidget(Label9, 3, 0);
    grid->addWidget(ComSpeedComboBox, 3, 1);
    grid->addWidget(Label10, 4, 0);
    grid->addWidget(ComDatabitsComboBox, 4, 1);
    grid->addWidget(Label11, 5, 0);
    grid->addWidget(ComParityComboBox, 5, 1);
    grid->addWidget(Label12, 6, 0);
    grid->addWidget(ComStopbitsComboBox, 6, 1);
    grid->addWidget(ReleaseButton, 7, 0);
    grid->addWidget(ConnectButton, 7, 1);
    grid->addWidget(PortsChangedLabel, 8, 0);
    grid->addWidget(ComportChanged, 8, 1);
    grid->addWidget(ComportStatusBar, 9, 0, 1, 2);
    grid->addWidget(m_openProblemLabel, 10, 0, 1, 2);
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
    // Both radio buttons share the box as parent, so Qt keeps them mutually exclusive. RTU starts
    // checked, like the settings' default.
    ProtocolRTURadio->setChecked(true);

    const auto numberEdit = [box](const char* name, int maxLength) {
        auto* edit = named(new QLineEdit(box), name);
        // A length of 0 leaves the edit unlimited. The timeouts get 4 characters, enough for their
        // maximum of 9999.
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        return edit;
    };
    BusAddressLabel = label(box, "BusAddressLabel", QStringLiteral("Slave address"));
    BusAddressEdit = numberEdit("BusAddressEdit", 0);
    // The slave address runs from 1 to 255. The other three take their bounds from PortSettings,
    // and their starting values 3, 500 and 0 are the settings' defaults.
    BusAddressUpDown = named(new UpDownControl(BusAddressEdit, 1, 255, 1, box), "BusAddressUpDown");
    Label5 = label(box, "Label5", QStringLiteral("Number of tries"));
    RetriesEdit = numberEdit("RetriesEdit", 0);
    // Read-only, so the number of tries changes only through its up-down control.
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
    // Row 0 holds the protocol radios; the four number rows take rows 1 to 4 as caption, 50 pixel
    // edit and up-down. The fast replies check box follows on row 5 across all three columns.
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
    // activated fires only on a user's choice, not when code sets the index, so showing values
    // does not send them back to the link. The same holds for the other selection lists.
    connect(ComPortComboBox, &QComboBox::activated, this, &TModConfigForm::ComPortComboBoxSelect);
    connect(ComPortComboBox, &DropDownComboBox::droppedDown, this, &TModConfigForm::ComPortComboBoxDropDown);
    // The closed list shows the selected port's device too, not only the open one.
    connect(ComPortComboBox, &QComboBox::currentIndexChanged, this, &TModConfigForm::showSelectedPortDevice);
    connect(NetworkAddressEdit, &QLineEdit::returnPressed, this, &TModConfigForm::NetworkAddressEditEnter);
    connect(ComSpeedComboBox, &QComboBox::activated, this, &TModConfigForm::ComSpeedComboBoxSelect);
    connect(ComDatabitsComboBox, &QComboBox::activated, this, &TModConfigForm::ComDatabitsComboBoxSelect);
    connect(ComParityComboBox, &QComboBox::activated, this, &TModConfigForm::ComParityComboBoxSelect);
    connect(ComStopbitsComboBox, &QComboBox::activated, this, &TModConfigForm::ComStopbitsComboBoxSelect);
    connect(ConnectButton, &QPushButton::clicked, this, &TModConfigForm::ConnectButtonClick);
    connect(ReleaseButton, &QPushButton::clicked, this, &TModConfigForm::ReleaseButtonClick);
    // clicked, like activated, comes only from the user, so setting the radios and check boxes
    // from code runs none of these handlers.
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
    // toggled fires for code changes as well, so the lock state in the settings follows the box
    // however it is set.
    connect(LockCheckBox, &QCheckBox::toggled, &m_settings, &LinkSettings::setLocked);
    // Every change of the settings redraws their display through showSettings.
    connect(&m_settings, &LinkSettings::changed, this, &TModConfigForm::showSettings);
    connect(OnTopCheckBox, &QCheckBox::clicked, this, &TModConfigForm::OnTopCheckBoxClick);
    connect(CloseButton, &QPushButton::clicked, this, &TModConfigForm::CloseButtonClick);
    // The bus monitor button only forwards to the dialog's own signal; whoever owns the dialog
    // opens the monitor.
    connect(BusMonitorButton, &QPushButton::clicked, this, &TModConfigForm::busMonitorRequested);
    connect(FindInstrumentButton, &QPushButton::clicked, this, &TModConfigForm::FindInstrumentButtonClick);
    // Key filtering (CheckKeyPress) and leaving the edits (the ...EditExit handlers).
    for (QLineEdit* edit : {BusAddressEdit, RetriesEdit, ResponseEdit, RTUEdit})
        edit->installEventFilter(this);
}

void TModConfigForm::FormCreate() {
    m_showAddress = true;
    setWindowTitle(QApplication::applicationDisplayName() + QStringLiteral(" - Port Setup"));
    // RefreshFromThread runs after m_showAddress is set and the title is in place.
    RefreshFromThread();
    // An empty notice on the palette's normal edit background leaves the ports-changed field
    // blank.
    setPortsChangedNotice({}, QApplication::palette(ComportChanged).color(QPalette::Base), {});
}

void TModConfigForm::OnTopCheckBoxClick() {
    // Visibility is taken before the flag changes, so a hidden dialog stays hidden and gets the
    // flag when it is next shown.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, OnTopCheckBox->isChecked());
    // Changing a window flag hides the window.
    if (wasVisible)
        show();
}

void TModConfigForm::CloseButtonClick() {
    // Hiding keeps the dialog and all its values for the next opening.
    hide();
}

void TModConfigForm::FormShow() {
    CloseButton->setFocus();
    QWidget* active = QApplication::activeWindow();
    if (active == this)
        active = nullptr;
    // The dialog is placed beside the active window other than itself, else beside the parent's
    // top-level window; with neither, it stays where it is.
    QWidget* reference = active ? active : (parentWidget() ? parentWidget()->window() : nullptr);
    if (!reference)
        return;
    const QRect frame = frameGeometry();
    const QRect referenceFrame = reference->frameGeometry();
    // The dialog goes to the reference's left, vertically centred on it. With a 300 pixel frame
    // and a reference at left 500, it goes to 200. With a reference at left 100, it would go to
    // -200, so it is pinned at 0, and the active window moves right to 300 if the screen is wider
    // than both side by side.
    int left = referenceFrame.left() - frame.width();
    if (left < 0) {
        left = 0;
        if (active && screen() && screen()->geometry().width() > active->frameGeometry().width() + frame.width())
            active->move(frame.width(), active->frameGeometry().top());
    }
    // Reference top 100 and height 600 with a dialog 500 high give a top of 100 + (600 - 500) / 2
    // = 150.
    const int top = referenceFrame.top() + (referenceFrame.height() - frame.height()) / 2;
    move(left, top);
}

void TModConfigForm::FormDeactivate() {
    CloseButton->setFocus();
}

void TModConfigForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only shows the program
    // asks for are placed. The show() after an always-on-top change is one of these, so it places
    // the dialog again.
    if (!event->spontaneous())
        FormShow();
}

void TModConfigForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only the loss of activation counts; gaining it is ignored.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
}

bool TModConfigForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // CheckKeyPress: of the keys that type a printable character only digits pass; backspace, navigation,
        // clipboard shortcuts and focus changes type none and are left alone.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // '5' passes and '-' or 'a' is swallowed by returning true. Ctrl+A passes because of the
        // Control modifier, and Tab passes because its text is not printable.
        const bool printable = !text.isEmpty() && text.front().isPrint() && !(key->modifiers() & Qt::ControlModifier);
        if (printable && (text.front() < u'0' || text.front() > u'9'))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        // The focus loss also goes on to the edit itself, since the filter then returns the base
        // class's result.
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

void TModConfigForm::FindInstrumentButtonClick() {
    // A scan needs an open port; without one the status is refreshed instead and no scan runs.
    if (!m_thread || !m_thread->isPortOpen()) {
        UpdateComportStatus();
        return;
    }
    TFindInstrumentForm finder(*m_thread, this);
    // The finder is modal and runs its scan inside exec. A dialog closed any other way, or
    // accepted without a result, changes nothing here.
    if (finder.exec() != QDialog::Accepted || !finder.found())
        return;
    // The link is at the speed and framing that answered already; the dialog shows them and the address.
    SetSpeed(finder.found()->baudIndex);
    SetProtocol(finder.found()->rtu);
    SetBusAddress(finder.found()->address);
}
