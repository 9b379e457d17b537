/*
 * Checks how a failed port open is turned into a problem kind and an operator text, and how the
 * facts behind that are gathered from a real file and the running process. The first test feeds
 * hand-made PortOpenFacts (errno, the node's group, membership, the COM numbers present) to
 * classifyPortOpenError. The second builds facts with portOpenFacts on a file in a temporary
 * folder, so the node's group is one the process belongs to.
 */
#include "PortOpenError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Expected texts start with the C library's own message for the same errno, so the cases hold
// whatever wording the local strerror gives.
std::string systemText(int error) {
    return std::strerror(error);
}

TEST(PortOpenError, EachRefusalSaysWhyAndWhatToDo) {
    // The group hint is appended only when the node's group is dialout and the user is not in it;
    // EACCES and EPERM both take it, while the other permission rows expect the bare system text.
    const std::string usermod = ": the port belongs to the group dialout, which this user is not in: run "
                                "\"sudo usermod -aG dialout $USER\", then log in again";
    // Each case carries a name that is streamed into both EXPECTs, so a failure reports which row
    // broke.
    const struct {
        const char* name;
        PortOpenFacts facts;
        PortOpenProblem problem;
        std::string text;
    } cases[] = {
        {"no rights, dialout, not a member",
         {.error = EACCES, .nodeGroup = QStringLiteral("dialout")},
         PortOpenProblem::Permission,
         systemText(EACCES) + usermod},
        {"not permitted, dialout, not a member",
         {.error = EPERM, .nodeGroup = QStringLiteral("dialout")},
         PortOpenProblem::Permission,
         systemText(EPERM) + usermod},
        // Already a member (the login that brings the group may be pending, but usermod would not help): no fix.
        {"no rights, dialout, a member",
         {.error = EACCES, .nodeGroup = QStringLiteral("dialout"), .userInNodeGroup = true},
         PortOpenProblem::Permission,
         systemText(EACCES)},
        // Another group's node: adding the user to dialout would change nothing.
        {"no rights, another group",
         {.error = EACCES, .nodeGroup = QStringLiteral("uucp")},
         PortOpenProblem::Permission,
         systemText(EACCES)},
        {"no rights, group unknown", {.error = EACCES}, PortOpenProblem::Permission, systemText(EACCES)},
        {"busy", {.error = EBUSY}, PortOpenProblem::Busy, systemText(EBUSY) + ": another program uses the port"},
        {"missing, others there",
         {.error = ENOENT, .presentComNumbers = {1, 3, 12}},
         PortOpenProblem::Missing,
         systemText(ENOENT) + ": the ports that exist now are COM1, COM3, COM12"},
        {"not mapped",
         {.error = ENODEV, .presentComNumbers = {2}},
         PortOpenProblem::Missing,
         systemText(ENODEV) + ": the ports that exist now are COM2"},
        {"unplugged", {.error = ENXIO}, PortOpenProblem::Missing, systemText(ENXIO) + ": no serial port exists now"},
        {"other", {.error = EIO, .nodeGroup = QStringLiteral("dialout")}, PortOpenProblem::Other, systemText(EIO)},
    };
    // Kind and text are checked separately, so a row with the right text but the wrong kind still
    // fails.
    for (const auto& c : cases) {
        const PortOpenError classified = classifyPortOpenError(c.facts);
        EXPECT_EQ(classified.problem, c.problem) << c.name;
        EXPECT_EQ(classified.text.toStdString(), c.text) << c.name;
    }
}

// The facts of this machine: the node's group by name, the process's own group counted as membership, and only the
// ports whose device is there.
TEST(PortOpenError, FactsComeFromTheNodeAndTheProcess) {
    // The node is a plain file made by this process; the test expects its group to be the
    // process's effective group and that group to count as membership.
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString node = dir.filePath(QStringLiteral("ttyUSB0"));
    QFile file(node);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // COM2 maps to the file just made and COM5 to a path never created, so presentComNumbers must
    // hold only 2: a port counts as present by whether its device path exists.
    const QList<ComPort> ports{{.number = 2, .devicePath = node},
                               {.number = 5, .devicePath = dir.filePath(QStringLiteral("gone"))}};

    const PortOpenFacts facts = portOpenFacts(EACCES, node, ports);
    EXPECT_EQ(facts.error, EACCES);
    // getgrgid gives the name of the effective group, which the facts must report as the node's
    // group.
    const struct group* own = getgrgid(getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(facts.nodeGroup.toStdString(), own->gr_name);
    EXPECT_TRUE(facts.userInNodeGroup);
    EXPECT_EQ(facts.presentComNumbers, QList<int>{2});

    // For a node that does not exist no group can be read: the group stays empty and membership
    // false, which leads classification to the bare system text.
    const PortOpenFacts gone = portOpenFacts(ENOENT, dir.filePath(QStringLiteral("gone")), ports);
    EXPECT_TRUE(gone.nodeGroup.isEmpty());
    EXPECT_FALSE(gone.userInNodeGroup);
}

} // namespace
