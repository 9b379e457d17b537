/*
 * Checks how PortSettings reads the [Modbus] section of a ProfileFile over a set of current
 * values, which warnings it gives for values it does not take, and how it writes the section back.
 * Reading falls back to the current value for each key that is missing or rejected, so each case
 * is written as current with only the expected changes applied through with(). Writing updates
 * keys where they stand, appends missing ones after them and keeps other sections and unknown
 * keys; a write followed by a read must give the same settings.
 */
#include "PortSettings.h"

#include "ProfileFile.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// gtest finds this overload by name to print a PortSettings in a failed EXPECT_EQ, showing every
// field by name instead of raw bytes.
void PrintTo(const PortSettings& s, std::ostream* out) {
    *out << "port " << s.port << (s.rtu ? " RTU " : " ASCII ") << "baud " << s.baudIndex << " data " << s.dataBits
         << " parity " << s.parity << " stop " << s.stopBits << " tries " << s.tries << " timeout " << s.responseTimeOut
         << " rtu " << s.rtuTimeOut << (s.fastReplies ? " fast" : "");
}

namespace {

// Settings unlike every default, so that a key that is not read shows.
const PortSettings current{.port = 4,
                           .rtu = false,
                           .baudIndex = 1,
                           .dataBits = 1,
                           .parity = 2,
                           .stopBits = 1,
                           .tries = 7,
                           .responseTimeOut = 1234,
                           .rtuTimeOut = 42,
                           .fastReplies = true};

// Copies current and applies one change, so a case lists only what the file alters; a captureless
// lambda converts to this function pointer.
PortSettings with(void (*change)(PortSettings&)) {
    PortSettings settings = current;
    change(settings);
    return settings;
}

struct ReadCase {
    const char* name;
    const char* section;
    PortSettings expected;
};

class PortSettingsRead : public testing::TestWithParam<ReadCase> {};

// The [Other] section comes first with its own Port=COM9, so a read that ran past section
// boundaries would take port 9 and fail every case.
TEST_P(PortSettingsRead, TakesTheFileOverTheCurrentValues) {
    const ProfileFile file =
        ProfileFile::fromBytes(QByteArray("[Other]\r\nPort=COM9\r\n[Modbus]\r\n") + GetParam().section);
    EXPECT_EQ(PortSettings::read(file, current), GetParam().expected);
}

// Every case but EveryKey and the PortIsTheNumber cases leaves the port key out, so the current
// port 4 must survive them all.
const ReadCase readCases[] = {
    {"NothingGivenKeepsEverything", "", current},
    {"EveryKey",
     "Port=COM12\r\nProtocol=RTU\r\nSpeed=115200\r\nDatabits=8 bits\r\nParity=None\r\nStopbits=1 bit\r\n"
     "Retries=10\r\nTimeOut=9999\r\nRTUTimeOut=0\r\nFastReplies=0\r\n",
     PortSettings{.port = 12,
                  .rtu = true,
                  .baudIndex = 8,
                  .dataBits = 0,
                  .parity = 0,
                  .stopBits = 0,
                  .tries = 10,
                  .responseTimeOut = 9999,
                  .rtuTimeOut = 0,
                  .fastReplies = false}},
    {"ChoicesIgnoreCase", "protocol=rtu\r\nParity=even\r\nDATABITS=8 BITS\r\n", with([](PortSettings& s) {
         // Keys and choice texts match without regard to case: "rtu", "even" and "8 BITS" give
         // RTU, parity index 1 and data bits index 0.
         s.rtu = true;
         s.parity = 1;
         s.dataBits = 0;
     })},
    {"ChoicesThatMatchNothingGiveTheFirstOr9600", "Speed=fast\r\nDatabits=9 bits\r\nParity=mark\r\nStopbits=1.5\r\n",
     with([](PortSettings& s) {
         // Unmatched choices fall to index 0, except speed, which falls to index 3 (9600 in the
         // list 1200, 2400, 4800, 9600, ...) instead of keeping the current index 1.
         s.baudIndex = 3;
         s.dataBits = 0;
         s.parity = 0;
         s.stopBits = 0;
     })},
    {"AnyProtocolButRtuIsAscii", "Protocol=TCP\r\n", with([](PortSettings& s) { s.rtu = false; })},
    {"NumbersOutOfRangeOrNotNumbersKeepTheCurrent", "Retries=11\r\nTimeOut=0\r\nRTUTimeOut=abc\r\n", current},
    {"HexadecimalNumbers", "Retries=0x9\r\nTimeOut=0x10\r\n", with([](PortSettings& s) {
         // A 0x prefix is read as hexadecimal: 0x9 gives 9 tries and 0x10 a time-out of 16.
         s.tries = 9;
         s.responseTimeOut = 16;
     })},
    {"PortIsTheNumberAfterThreeCharacters", "Port=com200\r\n", with([](PortSettings& s) { s.port = 200; })},
    {"PortWithoutANumberIsNone", "Port=USB\r\n", with([](PortSettings& s) { s.port = 0; })},
    {"FastRepliesOtherThanZeroOrOneKeepTheCurrent", "FastReplies=2\r\n", current},
    {"FastRepliesNotANumberKeepsTheCurrent", "FastReplies=yes\r\n", current},
};

// The case name becomes the test's name suffix, so names must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Modbus, PortSettingsRead, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Each value not taken as it stands is named with the value used instead, so that the operator learns of it.
TEST(PortSettings, NamesEveryValueNotTakenAndTheValueUsed) {
    // Warnings follow the order of the setting list, not of the file: in the second case Retries
    // is reported before Timeout although the file has Timeout first. The key is quoted as
    // written, Timeout matches TimeOut, and the value used is current's (7 tries, 1234) except for
    // speed (9600) and the choice lists (first item). PORT=COM3 is accepted silently while Tries
    // is an unknown key.
    const struct {
        const char* section;
        QStringList warnings;
    } cases[] = {
        {"Port=COM12\r\nProtocol=rtu\r\nSpeed=115200\r\nParity=even\r\nRetries=0x9\r\nFastReplies=0\r\n", {}},
        {"Protocol=zzz\r\nTimeout=-7\r\nRetries=0\r\n",
         {QStringLiteral("Protocol=zzz is neither RTU nor ASCII; ASCII is used"),
          QStringLiteral("Retries=0 is not a number from 1 to 10; 7 is used"),
          QStringLiteral("Timeout=-7 is not a number from 1 to 9999; 1234 is used")}},
        {"Speed=fast\r\nStopbits=1.5\r\n",
         {QStringLiteral("Speed=fast is none of 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200; 9600 is "
                         "used"),
          QStringLiteral("Stopbits=1.5 is none of 1 bit, 2 bits; 1 bit is used")}},
        {"Port=USB\r\nFastReplies=yes\r\n",
         {QStringLiteral("Port=USB names no port COM1..COM255; no port is used"),
          QStringLiteral("FastReplies=yes is not a number from 0 to 1; 1 is used")}},
        {"Tries=0\r\nPORT=COM3\r\n",
         {QStringLiteral("Tries=0 is no setting of [Modbus] (Port, Protocol, Speed, Databits, Parity, Stopbits, "
                         "Retries, TimeOut, RTUTimeOut, FastReplies) and is ignored")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // The warnings list is filled only through this pointer; the settings returned are not
        // checked here.
        QList<PortSettings::Warning> warnings;
        PortSettings::read(ProfileFile::fromBytes(QByteArray("[Modbus]\r\n") + c.section), current, &warnings);
        QStringList texts;
        for (const PortSettings::Warning& warning : warnings)
            texts << warning.text;
        EXPECT_EQ(texts, c.warnings);
    }
}

// An empty file with no current port gives port 1 instead of keeping 0; with a current port the
// missing key keeps it, as the first read case shows.
TEST(PortSettings, AMissingPortReadsAsCom1WhenNoneIsCurrent) {
    PortSettings none = current;
    none.port = 0;
    EXPECT_EQ(PortSettings::read(ProfileFile(), none).port, 1);
}

// A file written before the fast mode existed has every key but its own: the mode stays off.
TEST(PortSettings, AFileWithoutFastRepliesLeavesTheModeOff) {
    const ProfileFile file = ProfileFile::fromBytes(
        "[Modbus]\r\nPort=COM2\r\nProtocol=RTU\r\nSpeed=9600\r\nDatabits=8 bits\r\nParity=None\r\n"
        "Stopbits=1 bit\r\nRetries=3\r\nTimeOut=500\r\nRTUTimeOut=20\r\n");
    // Read over PortSettings{}, not current (whose fastReplies is true), so the result shows the
    // default and not a kept value.
    const PortSettings read = PortSettings::read(file, PortSettings{});
    EXPECT_EQ(read.port, 2);
    EXPECT_EQ(read.rtuTimeOut, 20);
    EXPECT_FALSE(read.fastReplies);
}

TEST(PortSettings, WritesTheTenKeysInOrderAndKeepsTheRestOfTheFile) {
    ProfileFile file =
        ProfileFile::fromBytes("; mine\r\n[Ports]\r\nCOM1=/dev/x\r\n[Modbus]\r\nTimeOut=5\r\nMine=1\r\n");
    PortSettings settings = current;
    // Port 0 means none, yet it is written as COM1.
    settings.port = 0;
    settings.write(file);
    // TimeOut=5 becomes 1234 where it stands and Mine=1 is kept after it; the other nine keys are
    // appended in their fixed order. The indices turn back into texts: baud 1 is 2400, data bits 1
    // is 7 bits, parity 2 is Odd, stop bits 1 is 2 bits.
    EXPECT_EQ(
        file.toBytes().toStdString(),
        "; mine\r\n[Ports]\r\nCOM1=/dev/x\r\n[Modbus]\r\nTimeOut=1234\r\nMine=1\r\nPort=COM1\r\nProtocol=ASCII\r\n"
        "Speed=2400\r\nDatabits=7 bits\r\nParity=Odd\r\nStopbits=2 bits\r\nRetries=7\r\nRTUTimeOut=42\r\n"
        "FastReplies=1\r\n");
}

// Reading over defaults must recover each of current's non-default values, so every value written
// has a form that read accepts.
TEST(PortSettings, WhatIsWrittenReadsBackTheSame) {
    ProfileFile file;
    current.write(file);
    EXPECT_EQ(PortSettings::read(file, PortSettings{}), current);
}

} // namespace
