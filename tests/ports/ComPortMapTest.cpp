/*
 * Tests ComPortMap, which gives each serial port found by scanSystemSerialPorts a COM number. Each
 * fixture builds a FakeSerialTree with two UARTs, ttyS0 and ttyS1, and one FTDI adapter that has a
 * by-id link; resolve() scans that tree and passes the ports to the map. The tests expect the
 * UARTs to take the first numbers and adapters to take the lowest free number. Adapters are
 * remembered by their by-id path, and operator mappings from a [Ports] section take precedence.
 * storeAssignments rewrites only the COM keys. Network addresses and COM name parsing are checked
 * as well.
 */
#include "ComPortMap.h"

#include "FakeSerialTree.h"
#include "ProfileFile.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A std::vector lets gtest compare and print the ports element by element, using the PrintTo for
// ComPort.
std::vector<ComPort> asVector(const QList<ComPort>& ports) {
    return {ports.cbegin(), ports.cend()};
}

// The FTDI name is set up in SetUp; the second name is for tests that plug in another adapter.
const QString ftdiId = QStringLiteral("usb-FTDI_FT232R_USB_UART_A10K-if00-port0");
const QString ch340Id = QStringLiteral("usb-1a86_USB_Serial-if00-port0");

class ComPortMapTest : public testing::Test {
protected:
    // A failed temporary folder stops the test before anything is built in it.
    void SetUp() override {
        ASSERT_TRUE(tree.isValid());
        // Type 4 is nonzero, so each UART counts as present; the header gives 0 as the mark for no
        // UART.
        tree.addUart(QStringLiteral("ttyS0"), 4);
        tree.addUart(QStringLiteral("ttyS1"), 4);
        // Two descriptor levels plus a by-id name, so the adapter's stable path is its by-id link
        // rather than /dev/ttyUSB0.
        tree.addUsbAdapter(QStringLiteral("ttyUSB0"), 2, QStringLiteral("FTDI"), QStringLiteral("FT232R"), ftdiId);
    }

    QString byId(const QString& name) const { return tree.path(QStringLiteral("dev/serial/by-id/") + name); }
    // The tree is scanned again on every call, so changes made between two resolves reach the same
    // map.
    QList<ComPort> resolve(ComPortMap& map) const { return map.resolve(scanSystemSerialPorts(tree.roots())); }

    FakeSerialTree tree;
};

TEST_F(ComPortMapTest, NumbersUartsLikeAPcAndNewAdaptersWithTheLowestFreeNumber) {
    ComPortMap map;
    const QList<ComPort> ports = resolve(map);

    const std::vector<ComPort> expected = {
        {.number = 1, .devicePath = tree.devicePath(QStringLiteral("ttyS0")), .description = {}},
        {.number = 2, .devicePath = tree.devicePath(QStringLiteral("ttyS1")), .description = {}},
        {.number = 3, .devicePath = byId(ftdiId), .description = QStringLiteral("FTDI FT232R")},
    };
    EXPECT_EQ(asVector(ports), expected);
    // The UARTs get numbers without being stored; only the adapter's by-id path is kept against
    // COM3.
    EXPECT_EQ(map.assignments(), (QMap<int, QString>{{3, byId(ftdiId)}})) << "only the adapter is remembered";
}

TEST_F(ComPortMapTest, AdapterWhoseNameSortsBeforeTheUartsLeavesThemTheirNumbers) {
    // ttyACM0 has no by-id name, so it is remembered by its device path. The UARTs keep 1 and 2,
    // and the two adapters take 3 and 4, ttyACM0 first.
    tree.addUsbAdapter(QStringLiteral("ttyACM0"), 1, {}, QStringLiteral("Flow Interface"), {});
    ComPortMap map;
    const QList<ComPort> ports = resolve(map);

    ASSERT_EQ(ports.size(), 4);
    EXPECT_EQ(ports.at(0).devicePath, tree.devicePath(QStringLiteral("ttyS0")));
    EXPECT_EQ(ports.at(1).devicePath, tree.devicePath(QStringLiteral("ttyS1")));
    EXPECT_EQ(map.assignments(),
              (QMap<int, QString>{{3, tree.devicePath(QStringLiteral("ttyACM0"))}, {4, byId(ftdiId)}}));
}

TEST_F(ComPortMapTest, UartDisplacedByAMappingLeavesTheOtherUartsTheirNumbers) {
    // The operator's own port, one the system does not report as hardware, mapped onto ttyS0's number.
    tree.addVirtualTty(QStringLiteral("tty1"));
    ComPortMap map;
    // tty1 is mapped to COM1, so ttyS0 loses 1 and takes 3, the lowest free number once ttyS1
    // keeps 2; the FTDI adapter follows at 4.
    map.loadAssignments(
        ProfileFile::fromBytes("[Ports]\r\nCOM1=" + tree.devicePath(QStringLiteral("tty1")).toLocal8Bit() + "\r\n"));
    const QList<ComPort> ports = resolve(map);

    ASSERT_EQ(ports.size(), 4);
    // The expected indices show the resolved list is ordered by number.
    EXPECT_EQ(ports.at(1),
              (ComPort{.number = 2, .devicePath = tree.devicePath(QStringLiteral("ttyS1")), .description = {}}));
    EXPECT_EQ(ports.at(2),
              (ComPort{.number = 3, .devicePath = tree.devicePath(QStringLiteral("ttyS0")), .description = {}}));
}

TEST_F(ComPortMapTest, AdapterKeepsItsNumberAcrossReplugAndRestart) {
    ComPortMap firstRun;
    resolve(firstRun);
    ProfileFile settings;
    // The first run stores the FTDI adapter at COM3 into settings, which stand in for the file
    // kept between runs.
    firstRun.storeAssignments(settings);

    // Next start: the adapter comes back as ttyUSB1, a second adapter took ttyUSB0 and was plugged in first.
    tree.remove(QStringLiteral("ttyUSB0"), ftdiId);
    // The second adapter appears before the FTDI one and on the FTDI adapter's old node. Without
    // the stored mapping it would take 3.
    tree.addUsbAdapter(QStringLiteral("ttyUSB0"), 2, {}, QStringLiteral("USB Serial"), ch340Id);
    tree.addUsbAdapter(QStringLiteral("ttyUSB1"), 2, QStringLiteral("FTDI"), QStringLiteral("FT232R"), ftdiId);
    ComPortMap secondRun;
    secondRun.loadAssignments(settings);
    const QList<ComPort> ports = resolve(secondRun);

    ASSERT_EQ(ports.size(), 4);
    // The FTDI adapter keeps 3 through its by-id path even though its node is now ttyUSB1; the
    // newcomer gets 4.
    EXPECT_EQ(ports.at(2),
              (ComPort{.number = 3, .devicePath = byId(ftdiId), .description = QStringLiteral("FTDI FT232R")}));
    EXPECT_EQ(ports.at(3),
              (ComPort{.number = 4, .devicePath = byId(ch340Id), .description = QStringLiteral("USB Serial")}));
}

TEST_F(ComPortMapTest, UnpluggedAdapterKeepsItsNumberReserved) {
    ComPortMap map;
    resolve(map);
    // The same map is used again, so the unplugged adapter's COM3 stays taken. The new adapter
    // gets 4 although only three ports are present.
    tree.remove(QStringLiteral("ttyUSB0"), ftdiId);
    tree.addUsbAdapter(QStringLiteral("ttyUSB1"), 2, {}, QStringLiteral("USB Serial"), ch340Id);

    const QList<ComPort> ports = resolve(map);

    ASSERT_EQ(ports.size(), 3);
    EXPECT_EQ(ports.at(2).number, 4);
    EXPECT_EQ(ports.at(2).devicePath, byId(ch340Id));
}

TEST_F(ComPortMapTest, OperatorMappingsOfPtyLinksAndOfSystemPortsWin) {
    const PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    // A link outside /dev, mapped by the operator, stands for a port the system scan would not
    // report.
    const QString simulatorLink = tree.path(QStringLiteral("duzozar-sim"));
    ASSERT_TRUE(QFile::link(pty.slavePath(), simulatorLink));

    ComPortMap map;
    // COM12 points to a path that does not exist and is left out. Note is not a COM key, and COM0
    // parses to 0, so neither becomes a port.
    map.loadAssignments(ProfileFile::fromBytes("[Ports]\r\nCOM1=" + simulatorLink.toLocal8Bit() +
                                               "\r\nCOM9=" + tree.devicePath(QStringLiteral("ttyS0")).toLocal8Bit() +
                                               "\r\nCOM12=" + tree.path(QStringLiteral("gone")).toLocal8Bit() +
                                               "\r\nNote=kept\r\nCOM0=/dev/null\r\n"));
    const QList<ComPort> ports = resolve(map);

    const std::vector<ComPort> expected = {
        {.number = 1, .devicePath = simulatorLink, .description = {}},
        {.number = 2, .devicePath = tree.devicePath(QStringLiteral("ttyS1")), .description = {}},
        {.number = 3, .devicePath = byId(ftdiId), .description = QStringLiteral("FTDI FT232R")},
        {.number = 9, .devicePath = tree.devicePath(QStringLiteral("ttyS0")), .description = {}},
    };
    EXPECT_EQ(asVector(ports), expected) << "ttyS0 is COM9 only; COM1 is taken, so the adapter gets COM3";
}

TEST_F(ComPortMapTest, MappedPathsWithNonAsciiNamesResolveAndAreStoredAsTheyCame) {
    const PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    // A non-ASCII link name checks that mapped paths survive conversion between file-name bytes
    // and QString.
    const QString link = tree.path(QStringLiteral("Prüfstand-Łódź"));
    ASSERT_TRUE(QFile::link(pty.slavePath(), link));
    const QByteArray line = "[Ports]\r\nCOM7=" + QFile::encodeName(link) + "\r\n";

    ComPortMap map;
    map.loadAssignments(ProfileFile::fromBytes(line));
    const QList<ComPort> ports = resolve(map);
    const auto com7 = std::find_if(ports.cbegin(), ports.cend(), [](const ComPort& port) { return port.number == 7; });
    ASSERT_NE(com7, ports.cend());
    EXPECT_EQ(com7->devicePath, link);

    ProfileFile stored;
    map.storeAssignments(stored);
    // The stored file holds the same encoded bytes that were read, so the name round-trips
    // unchanged.
    EXPECT_TRUE(stored.toBytes().contains(QFile::encodeName(link)));
}

TEST_F(ComPortMapTest, StoringReplacesTheComKeysAndKeepsEverythingElse) {
    // The lower-case com5 counts as a COM key and is replaced. The comment, Note and the other
    // sections must come back byte for byte.
    ProfileFile settings = ProfileFile::fromBytes("[Modbus]\r\nPort=COM3\r\n\r\n[Ports]\r\n; mine\r\nNote=kept\r\n"
                                                  "com5=/dev/old\r\n\r\n[Other]\r\nA=1\r\n");
    ComPortMap map;
    resolve(map);
    map.storeAssignments(settings);

    // The new COM3 line takes the place of the old com5 line, in the same spot inside [Ports].
    EXPECT_EQ(settings.toBytes().toStdString(),
              ("[Modbus]\r\nPort=COM3\r\n\r\n[Ports]\r\n; mine\r\nNote=kept\r\nCOM3=" + byId(ftdiId).toStdString() +
               "\r\n\r\n[Other]\r\nA=1\r\n"));
}

TEST_F(ComPortMapTest, NetworkAddressesArePortsOfTheirOwnNumbers) {
    ComPortMap map;
    // A network address has no file behind it, yet it becomes COM9 with the description Modbus
    // TCP.
    map.loadAssignments(ProfileFile::fromBytes("[Ports]\r\nCOM9=tcp://10.0.0.5:502\r\n"));
    const QList<ComPort> ports = resolve(map);
    const auto com9 = std::find_if(ports.cbegin(), ports.cend(), [](const ComPort& port) { return port.number == 9; });
    ASSERT_NE(com9, ports.cend()) << "present though no file has its name";
    EXPECT_EQ(com9->devicePath, QStringLiteral("tcp://10.0.0.5:502"));
    EXPECT_EQ(com9->description, QStringLiteral("Modbus TCP"));

    // An address entered again keeps its number; a new one takes the lowest number neither mapped nor present.
    EXPECT_EQ(map.assignNetworkAddress(QStringLiteral("TCP://10.0.0.5:502"), {1, 2, 3}), 9);
    // The second argument lists the numbers present. With 1 to 3 present and 9 mapped, the lowest
    // free number is 4.
    EXPECT_EQ(map.assignNetworkAddress(QStringLiteral("socket://10.0.0.6:4001"), {1, 2, 3}), 4);
    ProfileFile stored;
    map.storeAssignments(stored);
    EXPECT_TRUE(stored.toBytes().contains("COM4=socket://10.0.0.6:4001\r\n")) << stored.toBytes().toStdString();
}

TEST(ComPortMap, ReadsComNumbers) {
    // Valid numbers run from 1 to 255. The prefix ignores case and leading zeros are allowed. A
    // sign, a space, trailing characters, another prefix or no digits at all give 0.
    const std::pair<const char*, int> cases[] = {{"COM1", 1},   {"com255", 255}, {"Com07", 7}, {"COM0", 0},
                                                 {"COM256", 0}, {"COM", 0},      {"COM1x", 0}, {"COM+1", 0},
                                                 {"COM 1", 0},  {"LPT1", 0},     {"", 0}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(ComPortMap::comNumber(QString::fromLatin1(text)), number) << text;
}

} // namespace
