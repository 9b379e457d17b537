#include "LinkBinding.h"

#include "FakeSerialLine.h"
#include "FakeSerialTree.h"
#include "ModThread.h"
#include "ScriptedOperatorDialogs.h"

#include <gtest/gtest.h>

namespace {

// A link on a fake line that opens COM1 (a fake adapter's node), bound to settings.
struct BoundLink {
    BoundLink() {
        tree.addUsbAdapter(QStringLiteral("ttyUSB0"), 2, QStringLiteral("FTDI"), QStringLiteral("FT232R"), {});
        link.SetResolver(SerialPortResolver({{1, tree.devicePath(QStringLiteral("ttyUSB0"))}}));
    }
    ~BoundLink() { EXPECT_TRUE(dialogs.problems().isEmpty()) << dialogs.problems().join(u'\n').toStdString(); }

    SerialLineSettings lineSettings() {
        const std::lock_guard lock(state->mutex);
        return state->settings;
    }

    FakeSerialTree tree;
    ScriptedOperatorDialogs dialogs;
    std::shared_ptr<FakeLineState> state = std::make_shared<FakeLineState>();
    TModThread link{dialogs, SerialPortResolver(), std::make_unique<FakeSerialLine>(state)};
    LinkSettings settings;
    LinkBinding binding{settings, &link};
};

} // namespace

TEST(LinkBinding, ANewPortOpensWithTheLineSettings) {
    BoundLink bound;
    bound.settings.setLine(PortSettings{.port = 1, .rtu = false, .baudIndex = 5, .parity = 1, .tries = 6});
    EXPECT_TRUE(bound.link.isPortOpen());
    EXPECT_EQ(bound.link.portNumber(), 1);
    EXPECT_EQ(bound.lineSettings(),
              (SerialLineSettings{.baudRate = 19200, .dataBits = 8, .parity = 'E', .stopBits = 1}));
    EXPECT_EQ(bound.link.Protocol, ModbusProtocolAscii);
    EXPECT_EQ(bound.link.Tries, 6);

    bound.settings.setPort(0);
    EXPECT_FALSE(bound.link.isPortOpen());
}

// Only what changed goes into the link: a setting the link holds on its own (here a parity set on the link itself)
// stays until the settings change it.
TEST(LinkBinding, OnlyTheSettingsThatChangedGoIntoTheLink) {
    BoundLink bound;
    bound.settings.setPort(1);
    bound.link.SetParity(2);
    bound.link.FastReplies = true;

    bound.settings.setBaudIndex(6);
    bound.settings.setResponseTimeOut(900);
    bound.settings.setBusAddress(7);
    bound.settings.setLocked(true);

    EXPECT_EQ(bound.lineSettings(),
              (SerialLineSettings{.baudRate = 38400, .dataBits = 8, .parity = 'O', .stopBits = 1}));
    EXPECT_EQ(bound.link.responseTimeOut(), 900u);
    EXPECT_TRUE(bound.link.FastReplies);

    bound.settings.setParity(1);
    EXPECT_EQ(bound.link.parityCode(), 1);
}

// Unbound, the settings leave the link alone; configure puts every setting but the port into a link at once.
TEST(LinkBinding, ConfiguresALinkOnceOrNotAtAll) {
    BoundLink bound;
    bound.binding.setLink(nullptr);
    bound.settings.setLine(PortSettings{.port = 1, .baudIndex = 1, .tries = 2, .rtuTimeOut = 40, .fastReplies = true});
    EXPECT_FALSE(bound.link.isPortOpen());
    EXPECT_EQ(bound.link.baudIndex(), PortSettings::DefaultBaudIndex);

    LinkBinding::configure(bound.link, bound.settings.line());
    EXPECT_FALSE(bound.link.isPortOpen());
    EXPECT_EQ(LinkBinding::lineOf(bound.link), bound.settings.line().with(&PortSettings::port, 0));
}
