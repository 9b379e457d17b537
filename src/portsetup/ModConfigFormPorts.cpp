/*
 * Builds and keeps the dialog's COM-port list up to date. EnumerateSerialPorts scans the system's
 * serial ports, numbers them through the settings' port map, records each port's description and
 * gives the thread a resolver for those numbers. RefreshPortList keeps the previous names and
 * devices, rebuilds the combo box in COM-number order, posts a notice for a port that came or
 * went, and selects the previous item again. showControlsForPort hides the line controls while the
 * settings' port is a network address. NetworkAddressEditEnter maps an entered address to a free
 * COM number, lists it and connects it.
 */
#include "DropDownComboBox.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "NetworkAddress.h"
#include "UpDownControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

// The COM-port list: the system's ports numbered by the port map, the link's table of them, and the notice of a port
// found or removed since the last refresh.

namespace {

// Item 0 of the list. GetPort finds no number after its first three characters and so reads it as
// port 0.
const QString noPortItem = QStringLiteral("<< No port selected >>");
// Background of the "New port found" notice.
const QColor moneyGreen(192, 220, 192);
// Background of the "Port removed" notice and of the notices for a rejected network address.
const QColor activeBorder(180, 180, 180);

// Black or white, whichever reads better on background: the notices have fixed light colours, which the text colour
// of a dark palette (white) would not show on.
QColor readableTextOn(const QColor& background) {
    // Turns an sRGB channel (0..1) into linear light before it is weighted.
    const auto channel = [](float value) {
        return value <= 0.03928f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
    };
    // Relative luminance. For moneyGreen (192, 220, 192) the channels give about 0.527, 0.716 and
    // 0.527, so the luminance is about 0.66 and the text is black.
    const float luminance = 0.2126f * channel(background.redF()) + 0.7152f * channel(background.greenF()) +
                            0.0722f * channel(background.blueF());
    // Above this luminance black contrasts more than white.
    return luminance > 0.179f ? QColor(Qt::black) : QColor(Qt::white);
}

// With no current item (index -1) this gives an empty string. No list item is empty, so
// RefreshPortList then falls back to item 0.
QString selectedText(const QComboBox* box) {
    return box->currentIndex() >= 0 ? box->currentText() : QString();
}

} // namespace

// Port list ---------------------------------------------------------------------------------------------------------

bool TModConfigForm::EnumerateSerialPorts(QString& names, QString& devices) {
    // Set by the scan and returned, so the caller learns that the system list could not be read;
    // the mapped ports are resolved either way.
    bool readable = false;
    const QList<SystemSerialPort> systemPorts = scanSystemSerialPorts(m_roots, &readable);
    const QList<ComPort> ports = m_settings.portMap().resolve(systemPorts);
    QStringList nameList;
    QStringList deviceList;
    // The descriptions are rebuilt in the same order as the names and devices, so that detailOf
    // can index all three lists with one index.
    m_portDescriptions.clear();
    for (const ComPort& port : ports) {
        nameList << QStringLiteral("COM%1").arg(port.number);
        deviceList << port.devicePath;
        m_portDescriptions << port.description;
    }
    // The thread resolves COM numbers against this same scan, so a number always means the device
    // that is listed. Without a thread nothing is handed on.
    if (m_thread)
        m_thread->SetResolver(ComPortMap::resolverOf(ports));
    // Both strings are empty when no port was found.
    names = nameList.join(QStringLiteral("\r\n"));
    devices = deviceList.join(QStringLiteral("\r\n"));
    return readable;
}

// The text colour is derived from the background, so the notice stays readable under a dark
// palette. detail becomes the tooltip.
void TModConfigForm::setPortsChangedNotice(const QString& text, const QColor& colour, const QString& detail) {
    ComportChanged->setText(text);
    ComportChanged->setToolTip(detail);
    QPalette palette = ComportChanged->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Text, readableTextOn(colour));
    ComportChanged->setPalette(palette);
}

void TModConfigForm::RefreshPortList() {
    // Saved before the list is cleared and matched again after the rebuild. If that port is gone,
    // item 0 is selected.
    const QString remembered = selectedText(ComPortComboBox);
    // These copies are compared with the new scan to find ports that were added or removed.
    const QStringList oldNames = m_portNames;
    const QStringList oldDevices = m_portDevices;
    m_portNames.clear();
    m_portDevices.clear();

    QString names;
    QString devices;
    EnumerateSerialPorts(names, devices);
    // Splitting an empty string would give one empty item, so the lists stay empty when no port
    // was found.
    if (!names.isEmpty()) {
        m_portNames = names.split(QStringLiteral("\r\n"));
        m_portDevices = devices.split(QStringLiteral("\r\n"));
    }

    // Index -1 means a COM number that is listed only because "All ports" is checked; it gets no
    // tooltip. Otherwise the tooltip is the device path, with " - description" added when there is
    // one.
    const auto detailOf = [this](qsizetype index) {
        if (index < 0)
            return QString();
        const QString& description = m_portDescriptions.at(index);
        return description.isEmpty() ? m_portDevices.at(index)
                                     : m_portDevices.at(index) + QStringLiteral(" - ") + description;
    };
    // items and tips are kept in parallel: tip i belongs to item i, and item 0 has none.
    QStringList items{noPortItem};
    QStringList tips{QString()};
    // The loop walks every possible number, so the list is in ascending COM order whatever order
    // the scan returned.
    for (int number = 1; number <= ComPortMap::MaxComNumber; ++number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        const qsizetype found = m_portNames.indexOf(name);
        if (found >= 0 || AllPortsCheckBox->isChecked()) {
            items << name;
            tips << detailOf(found);
            // Each notice overwrites the one before. If COM3 disappears and COM5 appears in one
            // refresh, only "New port found: COM5" remains.
            if (!oldNames.contains(name))
                setPortsChangedNotice(QStringLiteral(" New port found: ") + name, moneyGreen, detailOf(found));
        } else if (const qsizetype old = oldNames.indexOf(name); old >= 0) {
            setPortsChangedNotice(QStringLiteral(" Port removed: ") + name, activeBorder, oldDevices.value(old));
        }
    }

    // Blocks the signals, so clearing, refilling and reselecting raise no selection-change
    // signals.
    const QSignalBlocker blocker(ComPortComboBox);
    ComPortComboBox->clear();
    ComPortComboBox->addItems(items);
    for (int i = 0; i < tips.size(); ++i)
        ComPortComboBox->setItemData(i, tips.at(i), Qt::ToolTipRole);
    // portListIndex gives -1 for a port that is no longer present; max turns that into item 0.
    ComPortComboBox->setCurrentIndex(std::max(0, portListIndex(remembered)));
    showSelectedPortDevice();
    showControlsForPort();
}

// The comparison ignores case, so "com3" matches the item "COM3".
int TModConfigForm::portListIndex(const QString& text) const {
    for (int i = 0; i < ComPortComboBox->count(); ++i) {
        if (ComPortComboBox->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TModConfigForm::portDevice(int number) const {
    // For a number that is not listed, indexOf gives -1, and QList::value returns an empty string
    // for it. Port 0 is never listed, so it also gives an empty string.
    return m_portDevices.value(m_portNames.indexOf(QStringLiteral("COM%1").arg(number)));
}

void TModConfigForm::showSelectedPortDevice() {
    ComPortComboBox->setToolTip(ComPortComboBox->currentData(Qt::ToolTipRole).toString());
}
void TModConfigForm::showControlsForPort() {
    // Whether the port is a network one depends on the device of the settings' port, not on the
    // text of the combo box.
    const std::optional<NetworkAddress> network = NetworkAddress::parse(portDevice(m_settings.line().port));
    const bool modbusTcp = network && network->transport == NetworkAddress::Transport::ModbusTcp;
    // Every network port hides the line settings, the inter-character time-out and fast replies.
    QWidget* const serialOnly[] = {Label9,  ComSpeedComboBox,  Label10,   ComDatabitsComboBox,
                                   Label11, ComParityComboBox, Label12,   ComStopbitsComboBox,
                                   Label7,  RTUEdit,           RTUUpDown, FastRepliesCheckBox};
    for (QWidget* control : serialOnly)
        control->setVisible(!network);
    // Only Modbus TCP hides the ASCII/RTU choice. Other network transports keep it.
    QWidget* const framing[] = {Label6, ProtocolASCIIRadio, ProtocolRTURadio};
    for (QWidget* control : framing)
        control->setVisible(!modbusTcp);
    // The address is not written while the operator is typing in the edit.
    if (network && !NetworkAddressEdit->hasFocus())
        NetworkAddressEdit->setText(network->text());
}

void TModConfigForm::NetworkAddressEditEnter() {
    // Surrounding spaces are trimmed before parsing. A failure shows the edit's tooltip as the
    // notice's detail.
    const QString text = NetworkAddressEdit->text().trimmed();
    const std::optional<NetworkAddress> address = NetworkAddress::parse(text);
    if (!address) {
        setPortsChangedNotice(QStringLiteral(" Not a network address: ") + text, activeBorder,
                              NetworkAddressEdit->toolTip());
        return;
    }
    // The COM numbers of the present system ports, so that the map does not give one of them to
    // the address. 0 comes back when no number is free.
    QList<int> present;
    for (const QString& name : std::as_const(m_portNames))
        present << ComPortMap::comNumber(name);
    const int number = m_settings.portMap().assignNetworkAddress(address->text(), present);
    if (number == 0) {
        setPortsChangedNotice(QStringLiteral(" No COM number is free for ") + address->text(), activeBorder, {});
        return;
    }
    // The edit shows the address in the parser's own form.
    NetworkAddressEdit->setText(address->text());
    // The list is rebuilt first, so that the new mapping is listed; otherwise SelectPortInList
    // would find no item for the number.
    RefreshPortList();
    SelectPortInList(number);
    // The selection handler puts the port into the settings, whose binding connects it.
    ComPortComboBoxSelect();
}

void TModConfigForm::ComPortComboBoxDropDown() {
    // The list is refreshed on every drop-down, so ports plugged in since the last refresh are
    // offered.
    RefreshPortList();
}
