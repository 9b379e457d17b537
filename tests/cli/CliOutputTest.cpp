// What duzozar-cli writes where: results on standard output, messages and progress on standard error, and progress
// only when it is wanted (standard error is a terminal), always cleared before the next line.
#include "CliOutput.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct Collected {
    QByteArray out;
    QByteArray err;
};

CliOutput collecting(Collected& collected, bool progress) {
    return CliOutput([&collected](const QByteArray& bytes) { collected.out += bytes; },
                     [&collected](const QByteArray& bytes) { collected.err += bytes; }, progress);
}

void writeSome(CliOutput& output) {
    output.progress(QStringLiteral("reading TotalUnitGroup"));
    output.progress(QStringLiteral("reading TotalDecimalsGroup"));
    output.message(QStringLiteral("Read Device: Read out all values correctly."));
    output.progress(QStringLiteral("scanning RTU 9600 address 2"));
    output.print(QStringLiteral("model: R410-A"));
    output.printJson({{QStringLiteral("address"), 7}});
    output.error(QStringLiteral("no instrument answered"));
}

TEST(CliOutput, ProgressGoesToAnErrorTerminalOnlyAndIsClearedBeforeTheNextLine) {
    const struct {
        bool progress;
        QByteArray err;
    } cases[] = {
        {false, "Read Device: Read out all values correctly.\nduzozar-cli: no instrument answered\n"},
        {true, "\r\x1b[Kreading TotalUnitGroup\r\x1b[Kreading TotalDecimalsGroup\r\x1b[K"
               "Read Device: Read out all values correctly.\n\r\x1b[Kscanning RTU 9600 address 2\r\x1b[K"
               "duzozar-cli: no instrument answered\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        Collected collected;
        CliOutput output = collecting(collected, c.progress);
        writeSome(output);
        EXPECT_EQ(collected.out.toStdString(), "model: R410-A\n{\"address\":7}\n");
        EXPECT_EQ(collected.err.toStdString(), c.err.toStdString());
    }
}

TEST(CliOutput, ALongStepIsCutToOneTerminalLine) {
    Collected collected;
    CliOutput output = collecting(collected, true);
    output.progress(QString(200, u'x'));
    EXPECT_EQ(collected.err, "\r\x1b[K" + QByteArray(79, 'x'));
}

} // namespace
