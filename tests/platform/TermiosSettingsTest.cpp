/*
 * Checks applyLineSettings, which writes a serial line's data bits, parity and stop bits into a
 * termios structure. A single parameterised test starts from attributes another program might
 * leave behind: flow control, odd parity, five-bit characters and canonical input. It applies each
 * case in flagCases, checks the character-format bits against the case, and checks that flow
 * control, input translation, canonical mode and echo are all cleared. On a pseudo-terminal the
 * cases expect eight data bits and no parity, whatever was asked, while the stop-bit choice is
 * kept.
 */
#include "TermiosSettings.h"

#include <gtest/gtest.h>

namespace {

// One port setup choice and the c_cflag format it should produce.
struct FlagCase {
    char parity;
    int dataBits;
    int stopBits;
    bool pseudoTerminal;
    // The character-format bits expected in c_cflag.
    tcflag_t format;
};

// Every choice of the port setup dialog, on a real port and on a pseudo-terminal.
const FlagCase flagCases[] = {
    {'N', 8, 1, false, CS8},
    {'N', 8, 2, false, CS8 | CSTOPB},
    {'N', 7, 1, false, CS7},
    {'N', 7, 2, false, CS7 | CSTOPB},
    {'E', 8, 1, false, CS8 | PARENB},
    {'E', 8, 2, false, CS8 | PARENB | CSTOPB},
    {'E', 7, 1, false, CS7 | PARENB},
    {'E', 7, 2, false, CS7 | PARENB | CSTOPB},
    {'O', 8, 1, false, CS8 | PARENB | PARODD},
    {'O', 8, 2, false, CS8 | PARENB | PARODD | CSTOPB},
    {'O', 7, 1, false, CS7 | PARENB | PARODD},
    {'O', 7, 2, false, CS7 | PARENB | PARODD | CSTOPB},
    {'N', 8, 2, true, CS8 | CSTOPB},
    {'E', 7, 1, true, CS8},
    {'O', 7, 2, true, CS8 | CSTOPB},
};

class TermiosFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(TermiosFlags, CarryTheCharacterFormat) {
    const FlagCase& c = GetParam();
    // Attributes as another program may have left them: flow control on, odd parity, canonical input.
    termios tio{};
    // Every field starts with bits the function must clear or replace, so a passing case shows the
    // new format is not just ORed onto the old one.
    tio.c_cflag = CS5 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
    tio.c_iflag = IXON | IXOFF | ICRNL | INPCK;
    tio.c_lflag = ICANON | ECHO;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 5;

    applyLineSettings(tio, {.baudRate = 9600, .dataBits = c.dataBits, .parity = c.parity, .stopBits = c.stopBits},
                      c.pseudoTerminal);

    // Only the bits that make up the character format are compared with the case; the other
    // c_cflag bits are checked one by one below.
    const tcflag_t formatBits = CSIZE | PARENB | PARODD | CSTOPB;
    EXPECT_EQ(tio.c_cflag & formatBits, c.format);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD) << "modem lines ignored, receiver on";
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u) << "no hardware flow control";
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL), 0u) << "no software flow control, bytes untranslated";
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u) << "raw input";
    // With VMIN and VTIME both 0, a read returns at once with whatever bytes are waiting.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

INSTANTIATE_TEST_SUITE_P(EveryChoice, TermiosFlags, testing::ValuesIn(flagCases),
                         [](const testing::TestParamInfo<FlagCase>& info) {
                             const FlagCase& c = info.param;
                             // Names each instance after its case: 'E', 7, 1 on a pseudo-terminal
                             // gives E71OnAPseudoTerminal. No two cases share all four fields, so
                             // the names stay unique.
                             return std::string(1, c.parity) + std::to_string(c.dataBits) + std::to_string(c.stopBits) +
                                    (c.pseudoTerminal ? "OnAPseudoTerminal" : "");
                         });

} // namespace
