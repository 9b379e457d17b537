// duzozar-cli as a process of its own against duzozar-sim. The probe reads the window's settings file: its COM
// numbering with the [Ports] mappings and its line settings. A configuration read ends as the window's does.
#include "CliRun.h"
#include "SimulatorProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder that holds its settings files and the simulator's link,
// so paths from one test never reach another.
class CliSettings : public testing::Test {
protected:
    // A folder that could not be made would leave every path below meaningless, so the test stops
    // here.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The instrument simulator with serial number 1234567, served on a pseudo-terminal behind the link "instrument".
    void startSimulator(const QStringList& arguments = {}) {
        // ASSERT_TRUE leaves only this helper on failure, not the calling test; the error text
        // from start() is printed with the failure.
        QString error;
        ASSERT_TRUE(m_simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), link(),
                                      QStringList{QStringLiteral("--serial"), QStringLiteral("1234567")} + arguments,
                                      error))
            << error.toStdString();
    }

    // The simulator serves on this path, [Ports] maps COM1 to it, and
    // APortPathIsTakenFromTheCurrentFolder passes its bare file name as a port relative to the
    // folder.
    QString link() const { return m_dir.filePath(QStringLiteral("instrument")); }

    // Writes into the temporary folder under the default name, so a second call in the same test
    // overwrites the first file; a failed open is only recorded, and the path is returned either
    // way.
    QString settingsFile(const QByteArray& content, const QString& name = QStringLiteral("duzozar.ini")) const {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // CRLF line ends, as the window writes them; encodeName gives the link's path in the local
    // 8-bit encoding of file names.
    QByteArray portsSection() const { return "[Ports]\r\nCOM1=" + QFile::encodeName(link()) + "\r\n"; }

    QTemporaryDir m_dir;
    SimulatorProcess m_simulator;
};

// Reads the three bytes at register 165, the serial number: the simulator's 1234567 prints as
// 0x12D687.
QStringList serialNumberRead(const QString& settings) {
    return {QStringLiteral("read"), QStringLiteral("--settings"), settings,           QStringLiteral("--register"),
            QStringLiteral("165"),  QStringLiteral("--bytes"),    QStringLiteral("3")};
}

// COM1 given on the command line is resolved through [Ports] to the simulator's link.
TEST_F(CliSettings, Com1OfThePortsSectionIsTheSimulator) {
    startSimulator();
    const CliRun run = runCli(serialNumberRead(settingsFile(portsSection())) +
                              QStringList{QStringLiteral("--port"), QStringLiteral("COM1")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(), "Value: 1234567 (0x12D687)\nLast Result: Success\n");
}

// Speed, parity, data and stop bits are absent from the file, so the trace shows 9600,N,8,1 beside
// the file's ASCII.
TEST_F(CliSettings, ThePortAndLineSettingsNotGivenAreTheFilesOwn) {
    startSimulator({QStringLiteral("--protocol"), QStringLiteral("ascii")});
    const QString settings = settingsFile(portsSection() + "[Modbus]\r\nPort=COM1\r\nProtocol=ASCII\r\n");

    const CliRun fromFile = runCli(serialNumberRead(settings) + QStringList{QStringLiteral("--trace")});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.errors.toStdString();
    EXPECT_TRUE(fromFile.output.startsWith(QStringLiteral("Port: COM1 (%1) 9600,N,8,1 ASCII\n").arg(link())))
        << fromFile.output.toStdString();
    EXPECT_TRUE(fromFile.output.endsWith(QStringLiteral("Value: 1234567 (0x12D687)\nLast Result: Success\n")))
        << fromFile.output.toStdString();

    // --protocol rtu replaces the file's ASCII while the simulator still speaks ASCII, so no
    // answer comes; one try of 200 ms keeps the wait short, and the timeout ends with exit code 2.
    const CliRun overridden =
        runCli(serialNumberRead(settings) + QStringList{QStringLiteral("--protocol"), QStringLiteral("rtu"),
                                                        QStringLiteral("--tries"), QStringLiteral("1"),
                                                        QStringLiteral("--timeout"), QStringLiteral("200")});
    EXPECT_EQ(overridden.exitCode, 2);
    EXPECT_EQ(overridden.errors.toStdString(),
              QStringLiteral("duzozar-cli: COM1 (%1): Last Result: Response Timed Out\n").arg(link()).toStdString());
}

// --defaults points at the empty temporary folder; the JSON keys are expected in alphabetical
// order on a single line.
TEST_F(CliSettings, IdentifiesTheInstrumentOnThePortOfTheSettingsFile) {
    startSimulator();
    const CliRun run = runCli({QStringLiteral("identify"), QStringLiteral("--json"), QStringLiteral("--settings"),
                               settingsFile(portsSection() + "[Modbus]\r\nPort=COM1\r\n"), QStringLiteral("--defaults"),
                               m_dir.path()});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(),
              R"({"address":1,"firmwareVersion":"03:01:05","model":"R410-A","serialNumber":"1234567"})"
              "\n");
}

// Protocol=zzz falls back to ASCII, which matches the simulator, so the read still succeeds;
// Timeout=-7 falls back to 500; Tries is not a key of [Modbus] (Retries is) and is dropped.
TEST_F(CliSettings, AValueOfTheFileNotTakenIsNamedUnlessAnOptionReplacesIt) {
    startSimulator({QStringLiteral("--protocol"), QStringLiteral("ascii")});
    const QString settings =
        settingsFile(portsSection() + "[Modbus]\r\nPort=COM1\r\nProtocol=zzz\r\nTimeout=-7\r\nTries=0\r\n");
    const QString warning = QStringLiteral("duzozar-cli: warning: the settings file %1: ").arg(settings);
    const QString protocol = warning + QStringLiteral("Protocol=zzz is neither RTU nor ASCII; ASCII is used\n");
    const QString timeout = warning + QStringLiteral("Timeout=-7 is not a number from 1 to 9999; 500 is used\n");
    const QString tries = warning + QStringLiteral("Tries=0 is no setting of [Modbus] (Port, Protocol, Speed, "
                                                   "Databits, Parity, Stopbits, Retries, TimeOut, RTUTimeOut, "
                                                   "FastReplies) and is ignored\n");

    const CliRun fromFile = runCli(serialNumberRead(settings));
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.errors.toStdString();
    // The three warnings are expected in the order their keys stand in the file.
    EXPECT_EQ(fromFile.errors.toStdString(), (protocol + timeout + tries).toStdString());
    EXPECT_EQ(fromFile.output.toStdString(), "Value: 1234567 (0x12D687)\nLast Result: Success\n");

    // An option that replaces Protocol or Timeout silences that key's warning; Tries stays
    // unknown, so its warning remains.
    const CliRun replaced =
        runCli(serialNumberRead(settings) + QStringList{QStringLiteral("--protocol"), QStringLiteral("ascii"),
                                                        QStringLiteral("--timeout"), QStringLiteral("300")});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.errors.toStdString();
    EXPECT_EQ(replaced.errors.toStdString(), tries.toStdString());
}

// An empty settings file maps no COM numbers, and the bare file name "instrument" is resolved
// against the temporary folder given as the working folder.
TEST_F(CliSettings, APortPathIsTakenFromTheCurrentFolder) {
    startSimulator();
    const CliRun run =
        runCli(serialNumberRead(settingsFile("")) + QStringList{QStringLiteral("--port"), QFileInfo(link()).fileName()},
               m_dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(), "Value: 1234567 (0x12D687)\nLast Result: Success\n");
}

// No simulator runs: each refusal is expected to end with exit code 1 before any device is opened.
TEST_F(CliSettings, RefusalsNameTheFileOrTheDevice) {
    const QString gone = m_dir.filePath(QStringLiteral("gone"));
    // Arguments, the expected exit code and the exact text on standard error for each refusal.
    const struct {
        QStringList arguments;
        int exitCode;
        QString errors;
    } cases[] = {
        {serialNumberRead(m_dir.filePath(QStringLiteral("missing.ini"))), 1,
         QStringLiteral("duzozar-cli: cannot read the settings file %1: No such file or directory\n")
             .arg(m_dir.filePath(QStringLiteral("missing.ini")))},
        {serialNumberRead(settingsFile("[Ports]\r\nCOM1=" + QFile::encodeName(gone) + "\r\n")), 1,
         QStringLiteral("duzozar-cli: --port is required: the settings file %1 names no port\n")
             .arg(m_dir.filePath(QStringLiteral("duzozar.ini")))},
        {serialNumberRead(m_dir.path()), 1,
         QStringLiteral("duzozar-cli: cannot read the settings file %1: not a regular file\n").arg(m_dir.path())},
    };
    // Each case's file exists before the loop starts, since the table is built first; the second
    // and third cases reuse the default name duzozar.ini.
    for (const auto& c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.errors.toStdString(), c.errors.toStdString());
    }
}

// A COM number mapped to a device that is not there: the system's reason, and the COM numbers there are instead (the
// simulator's among them, and the machine's own serial ports, if any).
TEST_F(CliSettings, AMissingDeviceNamesThePortsThatExist) {
    // COM1 maps to a path that does not exist while COM3 maps to the running simulator, so only
    // COM3 may be listed as present; opening the device fails with exit code 2.
    startSimulator();
    const QString gone = m_dir.filePath(QStringLiteral("gone"));
    const CliRun run =
        runCli(serialNumberRead(settingsFile("[Ports]\r\nCOM1=" + QFile::encodeName(gone) + "\r\nCOM3=" +
                                             QFile::encodeName(link()) + "\r\n[Modbus]\r\nPort=COM1\r\n")));
    EXPECT_EQ(run.exitCode, 2);
    const QString said =
        QStringLiteral("duzozar-cli: cannot open COM1 (%1): No such file or directory: the ports that exist now are ")
            .arg(gone);
    ASSERT_TRUE(run.errors.startsWith(said)) << run.errors.toStdString();
    // trimmed() drops the closing newline before the list is split on ", ".
    const QStringList present = run.errors.mid(said.size()).trimmed().split(QStringLiteral(", "));
    EXPECT_TRUE(present.contains(QStringLiteral("COM3"))) << run.errors.toStdString();
    EXPECT_FALSE(present.contains(QStringLiteral("COM1"))) << run.errors.toStdString();
}

// read-config of an instrument that changes while it is read, or that refuses an item: the window's closing message,
// the exit status, and whether a file is written.
TEST_F(CliSettings, AReadConfigEndsAsTheWindowsRead) {
    // For each case: the simulator's fault option, the expected exit code, a part of the closing
    // message, and whether the configuration file is written.
    const struct {
        const char* name;
        QStringList simulator;
        int exitCode;
        const char* message;
        bool saved;
    } cases[] = {
        {"another instrument from the thirtieth request on",
         {QStringLiteral("--fault"), QStringLiteral("exchange,skip=30,serial=5678")},
         4,
         "Read Device: Found a device with a different serialnumber!\nExpected: 1234567 Found: 0005678\nPlease go to "
         "the configuration page to identify this new device.\n",
         false},
        {"Total - Decimals refused",
         {QStringLiteral("--fault"), QStringLiteral("exception,reg=33,fn=3,code=2")},
         2,
         "Read Device: Read out the other values; 1 item could not be read (see ReadLog",
         true},
    };
    // Each case starts its own simulator on the same link, because the fault option differs from
    // case to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorProcess simulator;
        QString error;
        ASSERT_TRUE(simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), link(),
                                    QStringList{QStringLiteral("--serial"), QStringLiteral("1234567")} + c.simulator,
                                    error))
            << error.toStdString();
        // The working folder (where transfer reports go), the --defaults folder and the output
        // file all lie in this per-case folder.
        const QTemporaryDir work;
        const QString file = work.filePath(QStringLiteral("read.qcf"));
        const CliRun run =
            runCli({QStringLiteral("read-config"), file, QStringLiteral("--on-error"), QStringLiteral("continue"),
                    QStringLiteral("--settings"), settingsFile(portsSection() + "[Modbus]\r\nPort=COM1\r\n"),
                    QStringLiteral("--defaults"), work.path()},
                   work.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        // contains rather than equality: the second message is matched only up to the name of the
        // read log.
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.message))) << run.errors.toStdString();
        // A different serial number leaves no file, while a single refused item still saves the
        // values that were read.
        EXPECT_EQ(QFile::exists(file), c.saved);
        // Neither case may close with the message of a full success.
        EXPECT_FALSE(run.errors.contains(QStringLiteral("Read out all values correctly.")));
    }
}

} // namespace
