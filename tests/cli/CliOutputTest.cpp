// What duzozar-cli writes where: results on standard output, messages and progress on standard error, and progress
// only when it is wanted (standard error is a terminal), always cleared before the next line.
#include "CliOutput.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Each stream's bytes are appended in the order they were written, so a test compares the whole
// sequence on each stream, escape codes included.
struct Collected {
    QByteArray out;
    QByteArray err;
};

// Both sinks capture collected by reference, so collected must outlive the returned CliOutput;
// progress says whether progress steps are shown at all.
CliOutput collecting(Collected& collected, bool progress) {
    return CliOutput([&collected](const QByteArray& bytes) { collected.out += bytes; },
                     [&collected](const QByteArray& bytes) { collected.err += bytes; }, progress);
}

// Progress steps are mixed with a message, results and an error, so the expected bytes show which
// stream each one reaches and how a step is cleared before a following line.
void writeSome(CliOutput& output) {
    output.progress(QStringLiteral("reading TotalUnitGroup"));
    output.progress(QStringLiteral("reading TotalDecimalsGroup"));
    output.message(QStringLiteral("Read Device: Read out all values correctly."));
    output.progress(QStringLiteral("scanning RTU 9600 address 2"));
    output.print(QStringLiteral("model: R410-A"));
    output.printJson({{QStringLiteral("address"), 7}});
    output.error(QStringLiteral("no instrument answered"));
}

// With progress on, a step is written as a carriage return, an erase-line code and the text, with
// no newline; the next step or line begins with the same erase, so two steps in a row leave only
// the second. With progress off, only the message and the "duzozar-cli: "-prefixed error reach
// standard error.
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
        // Standard output is the same in both cases: print and printJson each end in a newline,
        // and progress never touches it.
        EXPECT_EQ(collected.out.toStdString(), "model: R410-A\n{\"address\":7}\n");
        EXPECT_EQ(collected.err.toStdString(), c.err.toStdString());
    }
}

// With --json a run prints one object whatever its outcome; a failed one says why and with which exit code.
TEST(CliOutput, AJsonRunEndsWithOneObjectThatCarriesTheFailure) {
    // run makes the calls; out is the whole of standard output once finish has been called with
    // exitCode.
    const struct {
        const char* name;
        void (*run)(CliOutput&);
        int exitCode;
        QByteArray out;
    } cases[] = {
        {"result",
         [](CliOutput& o) {
             o.printJson({{QStringLiteral("address"), 7}});
         },
         0, "{\"address\":7}\n"},
        {"result and errors",
         [](CliOutput& o) {
             o.printJson({{QStringLiteral("differences"), 2}});
             o.error(QStringLiteral("written A =1, read back A =2"));
             o.error(QStringLiteral("written B =1, read back B =2"));
         },
         2,
         "{\"differences\":2,\"error\":\"written A =1, read back A =2\\nwritten B =1, read back B =2\","
         "\"exitCode\":2}\n"},
        {"only a message",
         [](CliOutput& o) {
             o.message(QStringLiteral("Connect Device: Found a device!"));
             o.message(QStringLiteral("Restart: The device did not answer."));
         },
         2, "{\"error\":\"Restart: The device did not answer.\",\"exitCode\":2}\n"},
        {"nothing said", [](CliOutput&) {}, 3, "{\"error\":\"a file cannot be read or written\",\"exitCode\":3}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Collected collected;
        CliOutput output = collecting(collected, false);
        // Results are held back from here on until finish.
        output.setJsonResult(true);
        c.run(output);
        EXPECT_TRUE(collected.out.isEmpty()) << "the object waits for the end of the run";
        // finish returns the code it is given. Per the cases: a run ending in 0 prints its result
        // alone; a failing one adds "error" (the errors joined by newlines, else the last message,
        // else a text chosen from the code, as for 3) and "exitCode".
        EXPECT_EQ(output.finish(c.exitCode), c.exitCode);
        EXPECT_EQ(collected.out.toStdString(), c.out.toStdString());
    }
}

TEST(CliOutput, ALongStepIsCutToOneTerminalLine) {
    Collected collected;
    CliOutput output = collecting(collected, true);
    output.progress(QString(200, u'x'));
    // 200 characters come out as 79 after the erase code, and nothing clears the step afterwards
    // because no line follows it.
    EXPECT_EQ(collected.err, "\r\x1b[K" + QByteArray(79, 'x'));
}

} // namespace
