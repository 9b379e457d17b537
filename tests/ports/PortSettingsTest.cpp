#include "PortSettings.h"

#include "ProfileFile.h"

#include <gtest/gtest.h>
#include <ostream>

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

TEST_P(PortSettingsRead, TakesTheFileOverTheCurrentValues) {
    const ProfileFile file =
        ProfileFile::fromBytes(QByteArray("[Other]\r\nPort=COM9\r\n[Modbus]\r\n") + GetParam().section);
    EXPECT_EQ(PortSettings::read(file, current), GetParam().expected);
}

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
         s.rtu = true;
         s.parity = 1;
         s.dataBits = 0;
     })},
    {"ChoicesThatMatchNothingGiveTheFirstOr9600", "Speed=fast\r\nDatabits=9 bits\r\nParity=mark\r\nStopbits=1.5\r\n",
     with([](PortSettings& s) {
         s.baudIndex = 3;
         s.dataBits = 0;
         s.parity = 0;
         s.stopBits = 0;
     })},
    {"AnyProtocolButRtuIsAscii", "Protocol=TCP\r\n", with([](PortSettings& s) { s.rtu = false; })},
    {"NumbersOutOfRangeOrNotNumbersKeepTheCurrent", "Retries=11\r\nTimeOut=0\r\nRTUTimeOut=abc\r\n", current},
    {"HexadecimalNumbers", "Retries=0x9\r\nTimeOut=0x10\r\n", with([](PortSettings& s) {
         s.tries = 9;
         s.responseTimeOut = 16;
     })},
    {"PortIsTheNumberAfterThreeCharacters", "Port=com200\r\n", with([](PortSettings& s) { s.port = 200; })},
    {"PortWithoutANumberIsNone", "Port=USB\r\n", with([](PortSettings& s) { s.port = 0; })},
    {"FastRepliesOtherThanZeroOrOneKeepTheCurrent", "FastReplies=2\r\n", current},
    {"FastRepliesNotANumberKeepsTheCurrent", "FastReplies=yes\r\n", current},
};

INSTANTIATE_TEST_SUITE_P(Modbus, PortSettingsRead, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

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
    const PortSettings read = PortSettings::read(file, PortSettings{});
    EXPECT_EQ(read.port, 2);
    EXPECT_EQ(read.rtuTimeOut, 20);
    EXPECT_FALSE(read.fastReplies);
}

TEST(PortSettings, WritesTheTenKeysInOrderAndKeepsTheRestOfTheFile) {
    ProfileFile file =
        ProfileFile::fromBytes("; mine\r\n[Ports]\r\nCOM1=/dev/x\r\n[Modbus]\r\nTimeOut=5\r\nMine=1\r\n");
    PortSettings settings = current;
    settings.port = 0;
    settings.write(file);
    EXPECT_EQ(
        file.toBytes().toStdString(),
        "; mine\r\n[Ports]\r\nCOM1=/dev/x\r\n[Modbus]\r\nTimeOut=1234\r\nMine=1\r\nPort=COM1\r\nProtocol=ASCII\r\n"
        "Speed=2400\r\nDatabits=7 bits\r\nParity=Odd\r\nStopbits=2 bits\r\nRetries=7\r\nRTUTimeOut=42\r\n"
        "FastReplies=1\r\n");
}

TEST(PortSettings, WhatIsWrittenReadsBackTheSame) {
    ProfileFile file;
    current.write(file);
    EXPECT_EQ(PortSettings::read(file, PortSettings{}), current);
}

} // namespace
