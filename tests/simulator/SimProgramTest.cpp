// duzozar-sim as a standalone program: its help and version, its refusals, serving on a pty or a device, and a clean
// stop.

#include "ProgramVersion.h"
#include "SimPtyClient.h"
#include "SimTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

using namespace simtest;

namespace {

// Path of the simulator program, taken from the DUZOZAR_SIM_PROGRAM macro; each test runs it as a
// separate process.
const QString Program = QStringLiteral(DUZOZAR_SIM_PROGRAM);

// Every option and each help heading must appear in the --help output, and the program must exit
// with code 0.
TEST(SimProgramTest, HelpDocumentsEveryOptionAndFormat) {
    QProcess process;
    process.start(Program, {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    for (const char* text :
         {"--link",     "--device",       "--model",      "--serial",        "--firmware",  "--address",
          "--protocol", "--baud",         "--parity",     "--databits",      "--log-lists", "--fault",
          "--journal",  "--pace",         "--flow-rate",  "--restart-ms",    "--any-speed", "--version",
          "Fault RULE", "Log lists FILE", "Journal FILE", "Firmware version"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(text))) << text;
}

// --version is the program's own, as in the window and duzozar-cli, not the simulated instrument's firmware.
TEST(SimProgramTest, VersionPrintsTheProgramsVersion) {
    // The output must be exactly one line: the program name, a space and the number from
    // versionNumber(ReadFileVersion()).
    QProcess process;
    process.start(Program, {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("duzozar-sim %1\n").arg(versionNumber(ReadFileVersion())));
}

// The program prints once it serves, so waitForReadyRead marks the point where the symlink can be
// opened. Register 162, read as two registers, must return the --firmware value, and terminate
// then stops the program with exit code 0.
TEST(SimProgramTest, ServesTheFirmwareVersionGiven) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("instrument"));
    QProcess process;
    process.start(Program, {QStringLiteral("--link"), link, QStringLiteral("--firmware"), QStringLiteral("40207")});
    ASSERT_TRUE(process.waitForReadyRead(10000)) << process.readAllStandardError().toStdString();
    {
        PtyClient client(link);
        // 40207 is 0x9D0F, high word first.
        const std::vector<std::uint8_t> expected = withCrc({1, 3, 4, 0, 0, 0x9D, 0x0F});
        EXPECT_EQ(client.transact(withCrc(readAdu(1, 162, 2)), expected.size()), expected);
    }
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 0);
}

// Each case passes one bad option; the program must exit with code 2 and quote the bad value on
// standard error. 16777216 is one past the largest 24-bit number and 4294967296 one past the
// largest 32-bit one, and the last two name paths that do not exist.
TEST(SimProgramTest, RefusesBadOptionsWithAReason) {
    const QStringList cases[] = {
        {QStringLiteral("--model"), QStringLiteral("X410")},
        {QStringLiteral("--baud"), QStringLiteral("115200")},
        {QStringLiteral("--address"), QStringLiteral("0")},
        {QStringLiteral("--serial"), QStringLiteral("16777216")},
        {QStringLiteral("--firmware"), QStringLiteral("4294967296")},
        {QStringLiteral("--protocol"), QStringLiteral("tcp")},
        {QStringLiteral("--fault"), QStringLiteral("meltdown")},
        {QStringLiteral("--log-lists"), QStringLiteral("/nonexistent/lists.json")},
        {QStringLiteral("--device"), QStringLiteral("/nonexistent/ttyS99")},
    };
    for (const QStringList& arguments : cases) {
        QProcess process;
        process.start(Program, arguments);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(QLatin1Char(' ')).toStdString();
        const QString message = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(message.contains(arguments[1])) << message.toStdString();
    }
}

// Parameterised by the signal sent to the running program.
class SimProgramSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(SimProgramSignalTest, ServesThenStopsCleanly) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("instrument"));
    const QString journal = dir.filePath(QStringLiteral("journal.txt"));
    QProcess process;
    process.start(Program, {QStringLiteral("--link"), link, QStringLiteral("--journal"), journal,
                            QStringLiteral("--model"), QStringLiteral("R412-A-LP"), QStringLiteral("--serial"),
                            QStringLiteral("4321"), QStringLiteral("--protocol"), QStringLiteral("ascii")});
    ASSERT_TRUE(process.waitForReadyRead(10000));
    // The first line on standard output is the pty path, and the symlink must point at it.
    const QString pty = QString::fromLocal8Bit(process.readLine()).trimmed();
    ASSERT_TRUE(pty.startsWith(QStringLiteral("/dev/pts/"))) << pty.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), pty);
    {
        PtyClient client(link);
        // 0x10E1 is 4321, the serial given, carried in the last two data bytes of the reply.
        const std::vector<std::uint8_t> expected = asAscii({1, 3, 4, 0, 0, 0x10, 0xE1});
        EXPECT_EQ(client.transact(asAscii(readAdu(1, 165, 2)), expected.size()), expected);
    }
    // Holding the terminal side open keeps its number taken, so that a pseudo-terminal another test opens meanwhile
    // cannot take the same name, and shows the hang-up when the simulator closes its side.
    const int terminal = ::open(QFile::encodeName(pty).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0);
    ::kill(static_cast<pid_t>(process.processId()), GetParam());
    // For SIGTERM, SIGINT and SIGHUP alike, the program must end normally with exit code 0, remove
    // the symlink and close its side of the pty.
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "stale symlink";
    EXPECT_FALSE(QFileInfo::exists(pty)) << "pty still open";
    // A zero time-out polls once without waiting, so the hang-up must already be flagged when the
    // program has exited.
    pollfd hangUp{terminal, POLLIN, 0};
    EXPECT_EQ(::poll(&hangUp, 1, 0), 1);
    EXPECT_TRUE(hangUp.revents & POLLHUP) << "the simulator's side of the pty is still open";
    ::close(terminal);
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The journal line records address, function, register, count and reply words, and 10E1 is the
    // serial read above.
    EXPECT_TRUE(file.readAll().contains("answered addr=1 fn=3 reg=165 count=2 data=- reply=0000,10E1"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SimProgramSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// A hang-up fault on register 160 drops the pty the request came on. The program must then serve
// on a new pty and repoint the symlink at it.
TEST(SimProgramTest, AHangUpServesANewPseudoTerminalBehindTheLink) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("instrument"));
    const QString journal = dir.filePath(QStringLiteral("journal.txt"));
    QProcess process;
    process.start(Program, {QStringLiteral("--link"), link, QStringLiteral("--journal"), journal,
                            QStringLiteral("--fault"), QStringLiteral("hang-up,reg=160")});
    ASSERT_TRUE(process.waitForReadyRead(10000));
    // Taken before the request, to compare with the target after the hang-up.
    const QString first = QFileInfo(link).symLinkTarget();

    // The master that sent the request sees its line hang up, and gets no reply.
    const int master = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    const std::vector<std::uint8_t> request = withCrc(readAdu(1, 160, 1));
    ASSERT_EQ(::write(master, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    pollfd fd{.fd = master, .events = POLLIN, .revents = 0};
    // Allows up to five seconds for the hang-up: poll returns 1 with POLLHUP in revents.
    ASSERT_EQ(poll(&fd, 1, 5000), 1);
    EXPECT_TRUE(fd.revents & POLLHUP);
    std::uint8_t byte = 0;
    // The read gives 0 or an error, never a reply byte.
    EXPECT_LE(::read(master, &byte, 1), 0);
    ::close(master);

    // Opened anew, the link leads to the instrument on another pseudo-terminal.
    const QString second = QFileInfo(link).symLinkTarget();
    EXPECT_NE(second, first);
    {
        PtyClient client(link);
        // On the new pty, register 160 answers 410 as 0x019A.
        const std::vector<std::uint8_t> expected = withCrc({1, 3, 2, 0x01, 0x9A});
        EXPECT_EQ(client.transact(withCrc(readAdu(1, 160, 1)), expected.size()), expected);
    }
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "stale symlink";
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray lines = file.readAll();
    // The first request is journaled as unanswered with the hang-up fault, the second as answered
    // with no fault, and both carry the same reply.
    EXPECT_TRUE(lines.contains("unanswered addr=1 fn=3 reg=160 count=1 data=- reply=019A exception=0 fault=hang-up"))
        << lines.constData();
    EXPECT_TRUE(lines.contains("answered addr=1 fn=3 reg=160 count=1 data=- reply=019A exception=0 fault=-"))
        << lines.constData();
}

TEST(SimProgramTest, ServesOnAGivenDevice) {
    // A pty pair stands in for the serial device: the program opens the slave side, the test is the line.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname gives the slave side's path, which the program opens as its serial device.
    const QString device = QString::fromLocal8Bit(ptsname(master));
    QProcess process;
    process.start(Program, {QStringLiteral("--device"), device, QStringLiteral("--address"), QStringLiteral("5")});
    ASSERT_TRUE(process.waitForReadyRead(10000));
    // With --device, the first line printed is that device path rather than a new pty.
    EXPECT_EQ(QString::fromLocal8Bit(process.readLine()).trimmed(), device);

    // Address 5 matches the --address the program was given.
    const std::vector<std::uint8_t> request = withCrc(readAdu(5, 160, 1));
    ASSERT_EQ(::write(master, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::vector<std::uint8_t> reply;
    std::uint8_t buffer[64];
    pollfd fd{.fd = master, .events = POLLIN, .revents = 0};
    // Gathers the seven-byte reply, five bytes plus two data bytes. Each poll waits up to two
    // seconds, and a timeout, an error or end of input stops the loop.
    while (reply.size() < 7 && poll(&fd, 1, 2000) > 0) {
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count <= 0)
            break;
        reply.insert(reply.end(), buffer, buffer + count);
    }
    EXPECT_EQ(reply, withCrc({5, 3, 2, 0x01, 0x9A}));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 0);
    ::close(master);
}

} // namespace
