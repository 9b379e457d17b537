// Independent Modbus masters read and write the simulator: mbpoll (libmodbus) in RTU, pymodbus in ASCII.

#include "Simulator.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace sim;

namespace {

// The interpreter is used at this fixed path and is not looked up on PATH.
const QString Python = QStringLiteral("/usr/bin/python3");

// This is true only when importing pymodbus exits normally with code 0 within 20 s. A missing
// module, a crash or a hang all count as absent.
bool pymodbusPresent() {
    QProcess probe;
    probe.start(Python, {QStringLiteral("-c"), QStringLiteral("import pymodbus")});
    return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// mbpoll counts as present when it is found on PATH.
bool mbpollPresent() {
    return !QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty();
}

// Both output channels are merged, so each check searches everything the tool printed. After 30 s
// the process is killed and reaped, and the function returns "timed out", which contains none of
// the expected texts.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("timed out");
    }
    return QString::fromUtf8(process.readAll());
}

// The instrument gets serial 1234, and the callers pass mode 1 for RTU and mode 2 for ASCII. A
// failed start is only reported, so the test goes on and fails at its checks.
std::unique_ptr<Simulator> startSimulator(int mode) {
    SimulatorConfig config;
    config.instrument.serial = 1234;
    config.instrument.line.mode = mode;
    auto simulator = std::make_unique<Simulator>(config);
    QString error;
    EXPECT_TRUE(simulator->start(error)) << error.toStdString();
    return simulator;
}

TEST(SimInteropTest, MbpollReadsAndWritesInRtu) {
    if (!mbpollPresent())
        GTEST_SKIP() << "mbpoll is not installed (scripts/install-deps.sh installs it)";
    const std::unique_ptr<Simulator> simulator = startSimulator(1);
    // These are shared mbpoll options: RTU at 9600 baud, no parity, slave 1, holding registers,
    // zero-based register numbers, a single poll, and a 1 s timeout.
    const QStringList line{QStringLiteral("-m"), QStringLiteral("rtu"),  QStringLiteral("-b"), QStringLiteral("9600"),
                           QStringLiteral("-P"), QStringLiteral("none"), QStringLiteral("-a"), QStringLiteral("1"),
                           QStringLiteral("-t"), QStringLiteral("4"),    QStringLiteral("-0"), QStringLiteral("-1"),
                           QStringLiteral("-o"), QStringLiteral("1")};
    const QString port = simulator->portPath();

    // The serial is read as two registers: 165 holds 0 and 166 holds 1234.
    const QString serial =
        run(QStringLiteral("mbpoll"), line + QStringList{QStringLiteral("-r"), QStringLiteral("165"),
                                                         QStringLiteral("-c"), QStringLiteral("2"), port});
    // mbpoll prints each register as "[number]: <tab>value".
    EXPECT_TRUE(serial.contains(QStringLiteral("[165]: \t0"))) << serial.toStdString();
    EXPECT_TRUE(serial.contains(QStringLiteral("[166]: \t1234"))) << serial.toStdString();

    // Two values go out as function 16; the instrument takes the total unit and decimals.
    const QString written =
        run(QStringLiteral("mbpoll"), line + QStringList{QStringLiteral("-r"), QStringLiteral("32"), port,
                                                         QStringLiteral("4"), QStringLiteral("2")});
    EXPECT_TRUE(written.contains(QStringLiteral("Written 2 references"))) << written.toStdString();
    EXPECT_EQ(simulator->value(32), 4u);
    EXPECT_EQ(simulator->value(33), 2u);

    // A single value goes out as function 6, which the instrument does not know.
    const QString single = run(QStringLiteral("mbpoll"), line + QStringList{QStringLiteral("-r"), QStringLiteral("32"),
                                                                            port, QStringLiteral("9")});
    EXPECT_TRUE(single.contains(QStringLiteral("Illegal function"))) << single.toStdString();
    EXPECT_EQ(simulator->value(32), 4u);
}

TEST(SimInteropTest, PymodbusTalksAscii) {
    if (!pymodbusPresent())
        GTEST_SKIP() << "python3-pymodbus is not installed (scripts/install-deps.sh installs it)";
    const std::unique_ptr<Simulator> simulator = startSimulator(2);
    // DUZOZAR_SIM_PYMODBUS_MASTER is a script path defined at build time. Each line it prints is
    // matched whole, newline included.
    const QString output = run(Python, {QStringLiteral(DUZOZAR_SIM_PYMODBUS_MASTER), simulator->portPath()});
    EXPECT_TRUE(output.contains(QStringLiteral("serial 0 1234\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("write ok\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("readback 7\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("exception 2\n"))) << output.toStdString();
    // The script's write is checked on the instrument side as well, matching "readback 7".
    EXPECT_EQ(simulator->value(32), 7u);
}

} // namespace
