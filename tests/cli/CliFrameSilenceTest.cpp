// Between the instrument's reply and the next request the line stays silent for at least 3.5 character times
// (1.75 ms above 19200 baud), in the default and the fast link mode: the real duzozar-cli reads a whole
// configuration from duzozar-sim, paced at the wire time, whose journal records the silence before each request.
#include "CliRun.h"
#include "SimulatorProcess.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    const char* protocol;
    int baud;
    bool fast;
    // 3.5 characters of 10 bits (8N1), rounded up; 1750 above 19200 baud.
    int leastSilenceUs;
};

TEST(CliFrameSilence, EveryRequestWaitsForTheFrameSilenceAfterTheReply) {
    const Case cases[] = {
        {"RTU 19200", "rtu", 19200, false, 1823},           {"RTU 19200 fast", "rtu", 19200, true, 1823},
        {"RTU 115200", "rtu", 115200, false, 1750},         {"RTU 115200 fast", "rtu", 115200, true, 1750},
        {"ASCII 115200 fast", "ascii", 115200, true, 1750},
    };
    const QRegularExpression silence(QStringLiteral(" silence=(\\d+)us"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("instrument"));
        const QString journal = dir.filePath(QStringLiteral("journal.txt"));
        SimulatorProcess simulator;
        QString error;
        ASSERT_TRUE(
            simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), link,
                            {QStringLiteral("--model"), QStringLiteral("R412-A-LP"), QStringLiteral("--protocol"),
                             QString::fromLatin1(c.protocol), QStringLiteral("--any-speed"), QStringLiteral("--pace"),
                             QStringLiteral("--journal"), journal},
                            error))
            << error.toStdString();

        QStringList arguments{QStringLiteral("read-config"), dir.filePath(QStringLiteral("read.qcf")),
                              QStringLiteral("--port"),      link,
                              QStringLiteral("--protocol"),  QString::fromLatin1(c.protocol),
                              QStringLiteral("--baud"),      QString::number(c.baud),
                              QStringLiteral("--defaults"),  dir.path()};
        if (c.fast)
            arguments << QStringLiteral("--fast");
        const CliRun run = runCli(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

        // The instrument journals each request before it answers, so the finished read left every line behind.
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        int requestsAfterAReply = 0;
        QStringList tooSoon;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QRegularExpressionMatch match = silence.match(QString::fromLatin1(line));
            if (!match.hasMatch())
                continue;
            ++requestsAfterAReply;
            if (match.captured(1).toInt() < c.leastSilenceUs)
                tooSoon << QString::fromLatin1(line);
        }
        // Identification and the read of every page: some ninety requests, each but the first after a reply.
        EXPECT_GT(requestsAfterAReply, 80);
        EXPECT_TRUE(tooSoon.isEmpty()) << tooSoon.size() << " requests came too soon, such as\n"
                                       << tooSoon.mid(0, 5).join(u'\n').toStdString();
    }
}

} // namespace
