/*
 * Checks scanSystemSerialPorts on a fake device tree: which tty entries count as hardware ports,
 * in which order they come, and which stable path and description each one gets. The tree supplies
 * the roots the scan reads. The second test points the tty class folder at a path that does not
 * exist and expects an empty list with ok set to false.
 */
#include "SerialPortDiscovery.h"

#include "FakeSerialTree.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialPortDiscovery, ReportsHardwarePortsWithTheirStableNamesAndDescriptions) {
    FakeSerialTree tree;
    ASSERT_TRUE(tree.isValid());
    // Expected to be left out: the virtual console, ttyS0 (added with 0 where the listed UARTs get
    // 4), and ttyUSB1, whose device node is removed below.
    tree.addVirtualTty(QStringLiteral("tty1"));
    tree.addUart(QStringLiteral("ttyS0"), 0);
    tree.addUart(QStringLiteral("ttyS1"), 4);
    tree.addUart(QStringLiteral("ttyS10"), 4);
    tree.addUart(QStringLiteral("ttyS2"), 4);
    tree.addUsbAdapter(QStringLiteral("ttyUSB0"), 2, QStringLiteral("FTDI"), QStringLiteral("FT232R USB UART"),
                       QStringLiteral("usb-FTDI_FT232R_USB_UART_A10K-if00-port0"));
    tree.addUsbAdapter(QStringLiteral("ttyACM0"), 1, {}, QStringLiteral("Flow Interface"), {});
    tree.addUsbAdapter(QStringLiteral("ttyUSB1"), 2, {}, {}, {});
    QFile::remove(tree.devicePath(QStringLiteral("ttyUSB1")));

    bool ok = false;
    const QList<SystemSerialPort> ports = scanSystemSerialPorts(tree.roots(), &ok);

    EXPECT_TRUE(ok);
    const auto uart = [&tree](const QString& name) {
        return SystemSerialPort{
            .name = name, .devicePath = tree.devicePath(name), .stablePath = tree.devicePath(name), .description = {}};
    };
    // Ports are sorted by name with numbers compared as numbers, so ttyS2 precedes ttyS10. A port
    // without a by-id link keeps its device path as its stable path; a description joins maker and
    // product with a space, or is the product alone.
    const QList<SystemSerialPort> expected = {
        SystemSerialPort{.name = QStringLiteral("ttyACM0"),
                         .devicePath = tree.devicePath(QStringLiteral("ttyACM0")),
                         .stablePath = tree.devicePath(QStringLiteral("ttyACM0")),
                         .description = QStringLiteral("Flow Interface")},
        uart(QStringLiteral("ttyS1")),
        uart(QStringLiteral("ttyS2")),
        uart(QStringLiteral("ttyS10")),
        SystemSerialPort{.name = QStringLiteral("ttyUSB0"),
                         .devicePath = tree.devicePath(QStringLiteral("ttyUSB0")),
                         .stablePath =
                             tree.path(QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0")),
                         .description = QStringLiteral("FTDI FT232R USB UART")},
    };
    EXPECT_EQ(std::vector(ports.cbegin(), ports.cend()), std::vector(expected.cbegin(), expected.cend()));
}

TEST(SerialPortDiscovery, MissingTtyClassGivesNoPortsAndSaysSo) {
    FakeSerialTree tree;
    ASSERT_TRUE(tree.isValid());
    SerialPortRoots roots = tree.roots();
    roots.ttyClassDir = tree.path(QStringLiteral("no-sysfs"));

    // ok starts true so that the test shows the scan clearing it.
    bool ok = true;
    EXPECT_TRUE(scanSystemSerialPorts(roots, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

} // namespace
