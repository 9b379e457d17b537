#include "LinkSettings.h"

#include "ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Field = LinkSettings::Field;

// Every notification the settings gave, in order.
struct Recorder {
    explicit Recorder(LinkSettings& settings) {
        QObject::connect(&settings, &LinkSettings::changed, &settings,
                         [this](LinkSettings::Fields fields) { seen.append(fields); });
    }
    QList<LinkSettings::Fields> seen;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A change names exactly the settings it changed; a value already held, or one out of range, changes nothing and
// tells nobody.
TEST(LinkSettings, AnnouncesEachChangeOnceWithTheSettingsItChanged) {
    const struct {
        const char* name;
        void (*change)(LinkSettings&);
        QList<LinkSettings::Fields> expected;
    } cases[] = {
        {"speed", [](LinkSettings& s) { s.setBaudIndex(5); }, {Field::Speed}},
        {"the speed it has", [](LinkSettings& s) { s.setBaudIndex(PortSettings::DefaultBaudIndex); }, {}},
        {"a speed not in the list", [](LinkSettings& s) { s.setBaudIndex(9); }, {}},
        {"parity beyond odd", [](LinkSettings& s) { s.setParity(3); }, {}},
        {"tries beyond 10", [](LinkSettings& s) { s.setTries(11); }, {}},
        {"no response time-out", [](LinkSettings& s) { s.setResponseTimeOut(0); }, {}},
        {"a port beyond COM255", [](LinkSettings& s) { s.setPort(256); }, {}},
        {"broadcast address", [](LinkSettings& s) { s.setBusAddress(0); }, {}},
        {"address beyond 255", [](LinkSettings& s) { s.setBusAddress(256); }, {}},
        {"address", [](LinkSettings& s) { s.setBusAddress(7); }, {Field::BusAddress}},
        {"lock", [](LinkSettings& s) { s.setLocked(true); }, {Field::Lock}},
        {"a whole line at once",
         [](LinkSettings& s) {
             s.setLine(PortSettings{.port = 2, .rtu = false, .parity = 1, .tries = 3, .fastReplies = true});
         },
         {Field::Port | Field::Framing | Field::Parity | Field::FastReplies}},
        {"a line with one value out of range keeps that one",
         [](LinkSettings& s) { s.setLine(PortSettings{.baudIndex = 42, .stopBits = 1}); },
         {Field::StopBits}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkSettings settings;
        const Recorder recorder(settings);
        c.change(settings);
        EXPECT_EQ(recorder.seen, c.expected);
    }
}

// The lock keeps the line as the operator set it against everything the program proposes; the operator's own
// changes and the bus address still go through.
TEST(LinkSettings, LockedSettingsTakeNoProposalButTheOperatorsChanges) {
    LinkSettings settings;
    settings.setBaudIndex(1);
    settings.setLocked(true);
    const Recorder recorder(settings);

    settings.propose(settings.line().with(&PortSettings::baudIndex, 5).with(&PortSettings::tries, 1));
    EXPECT_EQ(settings.line().baudIndex, 1);
    EXPECT_EQ(settings.line().tries, 3);
    EXPECT_TRUE(recorder.seen.isEmpty());

    settings.setBusAddress(9);
    settings.setBaudIndex(6);
    EXPECT_EQ(settings.busAddress(), 9);
    EXPECT_EQ(settings.line().baudIndex, 6);

    settings.setLocked(false);
    settings.propose(settings.line().with(&PortSettings::baudIndex, 5));
    EXPECT_EQ(settings.line().baudIndex, 5);
}

// The file's other sections and the [Ports] mappings survive a save; what was read comes back as it was written.
TEST(LinkSettings, SavesAndReadsTheSettingsFile) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("duzozar.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Other]\r\nKept=1\r\n[Ports]\r\nCOM7=/dev/instrument\r\n[Modbus]\r\nTimeOut=0\r\n");
    }
    LinkSettings saved;
    const PortSettings read = saved.readFile(path);
    EXPECT_EQ(saved.fileState(), SettingsFile::State::Read);
    EXPECT_FALSE(saved.fileNamesPort());
    ASSERT_EQ(saved.fileWarnings().size(), 1);
    EXPECT_EQ(saved.fileWarnings().first().text,
              QStringLiteral("TimeOut=0 is not a number from 1 to 9999; 500 is used"));
    // The value not taken keeps the current one; a file without a port reads as COM1.
    EXPECT_EQ(read, saved.line().with(&PortSettings::port, 1));
    EXPECT_EQ(saved.portMap().assignments().value(7), QStringLiteral("/dev/instrument"));

    saved.setLine(PortSettings{.port = 7, .rtu = false, .baudIndex = 5, .tries = 4, .rtuTimeOut = 30});
    QString error;
    ASSERT_TRUE(saved.saveFile(path, &error)) << error.toStdString();
    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.contains("[Other]\r\nKept=1\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("COM7=/dev/instrument")) << bytes.constData();

    LinkSettings loaded;
    EXPECT_EQ(loaded.readFile(path), saved.line());
    EXPECT_TRUE(loaded.fileNamesPort());
    EXPECT_TRUE(loaded.fileWarnings().isEmpty());
}

// A settings file that is there but cannot be read is never written over: it may hold what the operator needs.
TEST(LinkSettings, KeepsASettingsFileItCouldNotRead) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LinkSettings settings;
    settings.readFile(dir.path());
    EXPECT_EQ(settings.fileState(), SettingsFile::State::Unreadable);
    EXPECT_EQ(settings.fileProblem(), QStringLiteral("not a regular file"));
    QString error;
    EXPECT_FALSE(settings.saveFile(dir.path(), &error));
    EXPECT_EQ(error, dir.path() + QStringLiteral(" could not be read (not a regular file) and is kept as it is"));

    const QString missing = dir.filePath(QStringLiteral("new.ini"));
    settings.readFile(missing);
    EXPECT_EQ(settings.fileState(), SettingsFile::State::Missing);
    EXPECT_TRUE(settings.saveFile(missing, &error)) << error.toStdString();
    EXPECT_TRUE(ProfileFile::load(missing).contains(PortSettings::SectionName, QStringLiteral("Port")));
}
