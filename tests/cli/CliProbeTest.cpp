// The probe on a bus: what the technician reads when the port cannot be opened, and the trace as printed.
#include "CliRun.h"
#include "ScriptedDevice.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

QStringList readArguments(const QString& port) {
    return {QStringLiteral("read"),       QStringLiteral("--port"), port,
            QStringLiteral("--register"), QStringLiteral("2"),      QStringLiteral("--bytes"),
            QStringLiteral("2")};
}

QString refusal(const QString& shown, int error) {
    return QStringLiteral("duzozar-cli: cannot open %1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(error)));
}

TEST(CliPort, RefusalNamesTheDeviceAndTheSystemsReason) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Another program holding the port.
    ASSERT_EQ(flock(slave, LOCK_EX | LOCK_NB), 0);
    const QString held = QString::fromLatin1(name);

    const struct {
        QString port;
        QString expected;
    } cases[] = {
        {QStringLiteral("/dev/duzozar-no-such-port"), refusal(QStringLiteral("/dev/duzozar-no-such-port"), ENOENT)},
        {QStringLiteral("COM200"), refusal(QStringLiteral("COM200"), ENODEV)},
        {held, refusal(held, EBUSY)},
    };
    // A missing port's reason goes on with the ports of this machine, whatever they are.
    static const QRegularExpression present(
        QStringLiteral(": (the ports that exist now are COM\\d+(, COM\\d+)*|no serial port exists now)\n$"));
    for (const auto& c : cases) {
        const CliRun run = runCli(readArguments(c.port));
        EXPECT_EQ(run.exitCode, 2) << c.port.toStdString();
        EXPECT_TRUE(run.errors.startsWith(c.expected)) << run.errors.toStdString();
        const QString rest = run.errors.mid(c.expected.size());
        if (c.port == held)
            EXPECT_EQ(rest.toStdString(), ": another program uses the port\n");
        else
            EXPECT_TRUE(present.match(rest).hasMatch()) << run.errors.toStdString();
    }
    ::close(slave);
    ::close(master);
}

TEST(CliTrace, PutsEveryTraceLineOnItsOwnLine) {
    ScriptedDevice device;
    // The reply names register 3 instead of 2: its failure text follows a lone carriage return in the link's trace.
    device.script({{ScriptedDevice::rtu({0x01, 0x10, 0x00, 0x03, 0x00, 0x01})}});
    const CliRun run =
        runCli({QStringLiteral("write"), QStringLiteral("--port"), device.slavePath(), QStringLiteral("--register"),
                QStringLiteral("2"), QStringLiteral("--bytes"), QStringLiteral("2"), QStringLiteral("--value"),
                QStringLiteral("0x1234"), QStringLiteral("--tries"), QStringLiteral("1"), QStringLiteral("--trace")});
    EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(), "Port: " + device.slavePath().toStdString() +
                                            " 9600,N,8,1 RTU\n"
                                            "S= 01 10 00 02 00 01 02 12 34 AA C5 \n"
                                            "R= 01 10 00 03 00 01 F1 C9 \n"
                                            "Variable Number Error\n"
                                            "\n"
                                            "\n"
                                            "Last Result: Wrong Variable Response\n");
}

TEST(CliFast, TakesAReplyByItsLengthWithoutWaitingForTheSilence) {
    // A stray byte 40 ms behind the reply is still part of it while the line counts as busy for 100 ms; in the fast
    // mode the reply has been taken by then. --fast turns the mode on, else the settings file's key decides, and a
    // file without the key (written before the mode existed) leaves it off.
    ScriptedDevice::Bytes withStray = ScriptedDevice::rtu({0x01, 0x03, 0x02, 0x12, 0x34});
    withStray.push_back(0);
    const char* const wrongLength = "Last Result: Wrong Response Length\n";
    const char* const taken = "Value: 4660 (0x1234)\nLast Result: Success\n";
    const struct {
        const char* what;
        bool fast;
        const char* settingsKey;
        int exitCode;
        const char* ending;
    } cases[] = {
        {"default", false, "", 2, wrongLength},
        {"--fast", true, "", 0, taken},
        {"settings file on", false, "FastReplies=1\r\n", 0, taken},
        {"settings file off", false, "FastReplies=0\r\n", 2, wrongLength},
        {"--fast over a settings file with it off", true, "FastReplies=0\r\n", 0, taken},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString settings = dir.filePath(QStringLiteral("duzozar.ini"));
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Modbus]\r\n") + c.settingsKey);
        file.close();
        ScriptedDevice device;
        device.script({{.bytes = withStray, .pieceSize = 7, .gapMs = 40}});
        QStringList arguments = readArguments(device.slavePath());
        arguments << QStringLiteral("--rtu-timeout") << QStringLiteral("100") << QStringLiteral("--tries")
                  << QStringLiteral("1") << QStringLiteral("--settings") << settings;
        if (c.fast)
            arguments << QStringLiteral("--fast");
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE(run.output.endsWith(QString::fromLatin1(c.ending))) << run.output.toStdString();
    }
}

TEST(CliTrace, KeepsTheWholeReplyPastANulByte) {
    ScriptedDevice device;
    // An ASCII reply with a NUL byte (noise on the line): its structure is corrupt, and the trace goes on after it.
    device.script({{{':', '0', '1', 0x00, '0', '3', '\r', '\n'}}});
    const CliRun run =
        runCli({QStringLiteral("read"), QStringLiteral("--port"), device.slavePath(), QStringLiteral("--register"),
                QStringLiteral("2"), QStringLiteral("--bytes"), QStringLiteral("2"), QStringLiteral("--protocol"),
                QStringLiteral("ascii"), QStringLiteral("--tries"), QStringLiteral("1"), QStringLiteral("--trace")});
    EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QChar(0))) << run.output.toStdString();
    EXPECT_TRUE(run.output.endsWith(QStringLiteral("\nStructure Corrupt\n\n\nLast Result: Corrupted Structure\n")))
        << run.output.toStdString();
}

} // namespace
