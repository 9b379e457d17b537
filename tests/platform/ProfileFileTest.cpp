/*
 * Tests the section and key profile format: reading through ProfileFile, editing it in place,
 * ProfileTextWriter, and saveFileAtomically. Read rules are table-driven through a parameterised
 * suite over one sample buffer, and write rules compare the whole toBytes() output after a single
 * writeString(). Save tests work in a temporary folder and check that a failed save leaves the old
 * content and no leftover file. FlushJournal swaps in the storage flush calls, so the tests can
 * see what the target file held at each flush and can make a chosen flush fail.
 */
#include "ProfileFile.h"

#include "NonRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// A file in the shapes operators' files come in: text before the first section, odd case, blanks, LF and CR LF.
const QByteArray sampleFile = "Company name: key=before any section\r\n"
                              "Date: 2015-08-11 14:07:09\r\n"
                              "PRE=5\r\n"
                              "\r\n"
                              "[TOTAL]\r\n"
                              "UNIT           =3\r\n"
                              "kfactor=0x10\r\n"
                              "  Decimals \t=  \t 2 \t\r\n"
                              "UPPER=0X1f\r\n"
                              "SIGNED=-42\r\n"
                              "PLUS=+7\r\n"
                              "LEADING=007\r\n"
                              "JUNK=abc\r\n"
                              "TRAILINGJUNK=12abc\r\n"
                              "GROUPED=1,000\r\n"
                              "HEXONLY=0x\r\n"
                              "BADHEX=0xZZ\r\n"
                              "SIGNEDHEX=0x-1\r\n"
                              "HUGE=99999999999\r\n"
                              "HUGEHEX=0x80000000\r\n"
                              "EMPTY=\r\n"
                              "TEXT= Not set \r\n"
                              "UNIT=9\r\n"
                              "\r\n"
                              "[ modbus ]\n"
                              "Port=COM3\n"
                              "NOEQUALS\n"
                              "=orphan\n"
                              "[TOTAL]\r\n"
                              "SECOND=1\r\n";

// expectedText is what readString must return, and expectedInteger is what readInteger must
// return; defaultInteger there means the value must not parse.
struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    const char* expectedText;
    int expectedInteger;
};

// With this PrintTo, gtest reports a failing case by its name instead of dumping the struct's
// bytes.
void PrintTo(const ReadCase& readCase, std::ostream* out) {
    *out << readCase.name;
}

class ProfileReading : public testing::TestWithParam<ReadCase> {};

// Neither default appears in the sample file, so a returned default cannot be mistaken for a
// parsed value.
constexpr int defaultInteger = -99;
const QString defaultText = QStringLiteral("<default>");

TEST_P(ProfileReading, ReadsTextAndIntegerByTheProfileRules) {
    const ReadCase& c = GetParam();
    const ProfileFile profile = ProfileFile::fromBytes(sampleFile);
    const QString section = QString::fromLatin1(c.section);
    const QString key = QString::fromLatin1(c.key);

    EXPECT_EQ(profile.readString(section, key, defaultText).toStdString(), c.expectedText);
    EXPECT_EQ(profile.readInteger(section, key, defaultInteger), c.expectedInteger);
}

// Section and key names match regardless of case, and blanks inside header brackets are ignored.
// Of two UNIT lines, the first (3) wins over the later 9, and only the first [TOTAL] is searched,
// so SECOND is missing. Integers are whole-value decimal or 0x/0X hex with a sign only before the
// prefix, and they must fit an int; for example, 0x80000000 is 2147483648, one past the int
// maximum, so it falls back to the default. Text values lose their surrounding blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReading,
    testing::Values(ReadCase{"padded key column", "TOTAL", "UNIT", "3", 3},
                    ReadCase{"section and key in other case", "total", "Unit", "3", 3},
                    ReadCase{"blanks and tabs around key and value", "TOTAL", "DECIMALS", "2", 2},
                    ReadCase{"blanks inside the brackets of a header", "MODBUS", "port", "COM3", defaultInteger},
                    ReadCase{"hexadecimal lower-case prefix", "TOTAL", "KFACTOR", "0x10", 16},
                    ReadCase{"hexadecimal upper-case prefix", "TOTAL", "UPPER", "0X1f", 31},
                    ReadCase{"negative decimal", "TOTAL", "SIGNED", "-42", -42},
                    ReadCase{"explicit plus sign", "TOTAL", "PLUS", "+7", 7},
                    ReadCase{"leading zeros are decimal", "TOTAL", "LEADING", "007", 7},
                    ReadCase{"junk", "TOTAL", "JUNK", "abc", defaultInteger},
                    ReadCase{"number followed by junk", "TOTAL", "TRAILINGJUNK", "12abc", defaultInteger},
                    ReadCase{"group separator", "TOTAL", "GROUPED", "1,000", defaultInteger},
                    ReadCase{"prefix without digits", "TOTAL", "HEXONLY", "0x", defaultInteger},
                    ReadCase{"prefix with non-hex digits", "TOTAL", "BADHEX", "0xZZ", defaultInteger},
                    ReadCase{"sign after the prefix", "TOTAL", "SIGNEDHEX", "0x-1", defaultInteger},
                    ReadCase{"decimal beyond int", "TOTAL", "HUGE", "99999999999", defaultInteger},
                    ReadCase{"hexadecimal beyond int", "TOTAL", "HUGEHEX", "0x80000000", defaultInteger},
                    ReadCase{"present but empty", "TOTAL", "EMPTY", "", defaultInteger},
                    ReadCase{"blanks around a text value", "TOTAL", "TEXT", "Not set", defaultInteger},
                    ReadCase{"missing key", "TOTAL", "ABSENT", "<default>", defaultInteger},
                    ReadCase{"missing section", "FLOWRATE", "UNIT", "<default>", defaultInteger},
                    ReadCase{"key line before the first section", "TOTAL", "PRE", "<default>", defaultInteger},
                    ReadCase{"line without a separator", "MODBUS", "NOEQUALS", "<default>", defaultInteger},
                    ReadCase{"key of a repeated section", "TOTAL", "SECOND", "<default>", defaultInteger}));

// 3000 characters exceeds MaxValueLength, as these expectations require, so both the stored value
// and an over-long default come back cut to that length.
TEST(ProfileFile, CutsLongValuesAndLongDefaults) {
    const QByteArray longValue(3000, 'v');
    const ProfileFile profile = ProfileFile::fromBytes("[S]\r\nK=" + longValue + "\r\n");

    EXPECT_EQ(profile.readString(QStringLiteral("S"), QStringLiteral("K"), {}),
              QString(ProfileFile::MaxValueLength, u'v'));
    EXPECT_EQ(profile.readString(QStringLiteral("S"), QStringLiteral("missing"), QString(3000, u'd')).size(),
              ProfileFile::MaxValueLength);
}

TEST(ProfileFile, ListsKeysOnceInFileOrder) {
    // com7 repeats COM7 in another case, so it adds no second key; keys keep the spelling and
    // order of their first line.
    const ProfileFile profile = ProfileFile::fromBytes("[Ports]\r\nCOM7=/dev/ttyUSB0\r\nCOM2=/dev/pts/4\r\ncom7=x\r\n");
    EXPECT_EQ(profile.keys(QStringLiteral("ports")), (QStringList{QStringLiteral("COM7"), QStringLiteral("COM2")}));
    EXPECT_TRUE(profile.keys(QStringLiteral("Modbus")).isEmpty());
    EXPECT_TRUE(profile.contains(QStringLiteral("PORTS"), QStringLiteral("com2")));
    EXPECT_FALSE(profile.contains(QStringLiteral("Ports"), QStringLiteral("COM3")));
    // The first line of a key gives its value, as a single read would.
    const QList<std::pair<QString, QString>> expected{{QStringLiteral("COM7"), QStringLiteral("/dev/ttyUSB0")},
                                                      {QStringLiteral("COM2"), QStringLiteral("/dev/pts/4")}};
    EXPECT_EQ(profile.entries(QStringLiteral("PORTS")), expected);
}

TEST(ProfileFile, ReadsEightBitText) {
    const ProfileFile profile = ProfileFile::fromBytes("[S]\r\nUNIT=m\xb3/h\r\n");
    // The bytes are read as 8-bit Latin-1 text, so byte 0xB3 becomes the single character '³'.
    EXPECT_EQ(profile.readString(QStringLiteral("S"), QStringLiteral("UNIT"), {}), QStringLiteral("m³/h"));
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const WriteCase& writeCase, std::ostream* out) {
    *out << writeCase.name;
}

class ProfileWriting : public testing::TestWithParam<WriteCase> {};

// Each case applies one writeString and then compares the whole file, so any other line that
// changed would fail it.
TEST_P(ProfileWriting, ChangesOnlyTheKeyLine) {
    const WriteCase& c = GetParam();
    ProfileFile profile = ProfileFile::fromBytes(c.before);
    profile.writeString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString::fromLatin1(c.value));
    EXPECT_EQ(profile.toBytes().toStdString(), c.after);
}

// Output lines always end in CR LF, even when the input used LF. A replaced line is written
// unpadded, as key=value, in the caller's spelling of the key, while the section header keeps the
// file's spelling. A new key goes after the section's last non-blank line, before its blank
// separator. A new section follows a blank line. Each CR and each LF in a value becomes one space,
// so "a\r\n[T]\nb" turns into "a  [T] b".
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriting,
    testing::Values(
        WriteCase{"empty file", "", "Modbus", "Port", "COM3", "[Modbus]\r\nPort=COM3\r\n"},
        WriteCase{"replaces a key in another case and keeps the rest",
                  "preamble\r\n[Ports]\r\nCOM7=/dev/ttyUSB0\r\n\r\n[Modbus]\r\n port = COM1\r\nSpeed=9600\r\n",
                  "MODBUS", "Port", "COM3",
                  "preamble\r\n[Ports]\r\nCOM7=/dev/ttyUSB0\r\n\r\n[Modbus]\r\nPort=COM3\r\nSpeed=9600\r\n"},
        WriteCase{"adds a key after the last filled line of its section",
                  "[Modbus]\r\nPort=COM1\r\n\r\n[Ports]\r\nCOM7=x\r\n", "Modbus", "Speed", "9600",
                  "[Modbus]\r\nPort=COM1\r\nSpeed=9600\r\n\r\n[Ports]\r\nCOM7=x\r\n"},
        WriteCase{"adds a section after a blank line", "[Ports]\nCOM7=x\n", "Modbus", "Port", "COM1",
                  "[Ports]\r\nCOM7=x\r\n\r\n[Modbus]\r\nPort=COM1\r\n"},
        WriteCase{"changes only the first of a repeated key", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "3",
                  "[S]\r\nK=3\r\nK=2\r\n"},
        WriteCase{"line breaks in a value cannot add lines", "", "S", "K", "a\r\n[T]\nb", "[S]\r\nK=a  [T] b\r\n"}));

TEST(ProfileFile, WrittenValuesReadBackThroughAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Duzozar.ini"));

    // Loading a path that does not exist yet gives an empty profile, so the first read returns its
    // default of 3.
    ProfileFile profile = ProfileFile::load(path);
    EXPECT_EQ(profile.readInteger(QStringLiteral("Modbus"), QStringLiteral("Retries"), 3), 3);
    profile.writeString(QStringLiteral("Modbus"), QStringLiteral("Retries"), QStringLiteral("5"));
    profile.writeString(QStringLiteral("Modbus"), QStringLiteral("Unit"), QStringLiteral("m³"));
    QString error;
    ASSERT_TRUE(profile.save(path, &error)) << error.toStdString();

    const ProfileFile reread = ProfileFile::load(path);
    EXPECT_EQ(reread.readInteger(QStringLiteral("Modbus"), QStringLiteral("Retries"), 3), 5);
    EXPECT_EQ(reread.readString(QStringLiteral("Modbus"), QStringLiteral("Unit"), {}), QStringLiteral("m³"));
    // Listing the folder catches any temporary file the save left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Duzozar.ini")})
        << "no temporary file may stay behind";
}

TEST(ProfileFile, RemovesEveryLineOfAKeyInItsSectionOnly) {
    ProfileFile profile = ProfileFile::fromBytes("[Ports]\r\nCOM1=a\r\nCOM2=b\r\ncom1=c\r\n[Other]\r\nCOM1=d\r\n");
    // Both COM1 and com1 go from [Ports], while COM1 under [Other] stays.
    profile.removeKey(QStringLiteral("ports"), QStringLiteral("COM1"));
    EXPECT_EQ(profile.toBytes(), QByteArray("[Ports]\r\nCOM2=b\r\n[Other]\r\nCOM1=d\r\n"));
}

TEST(ProfileFile, SaveThatCannotWriteEverythingKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    ProfileFile old;
    old.writeString(QStringLiteral("Modbus"), QStringLiteral("Port"), QStringLiteral("COM1"));
    ASSERT_TRUE(old.save(path));

    ProfileFile bigger = ProfileFile::load(path);
    bigger.writeString(QStringLiteral("Modbus"), QStringLiteral("Port"), QStringLiteral("COM9"));
    bigger.writeString(QStringLiteral("Modbus"), QStringLiteral("Filler"), QString(2000, u'x'));
    // A file-size limit below the new text makes the write fail part way, like a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default a write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process; while the
    // signal is ignored, the write fails with EFBIG instead.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 512 bytes is less than the 2000-character filler, so the save must fail part way.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool savedOk = bigger.save(path, &error);
    // The limit and the handler are restored before the expectations run, so a failing check does
    // not leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(savedOk);
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(ProfileFile::load(path).toBytes(), old.toBytes());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});
}

// What the storage saw while a save ran: each flush, with the target file's content at that moment.
struct FlushJournal {
    // target is the file whose content is recorded at each flush, and failingCall is the
    // zero-based index of the flush that fails, with -1 meaning none.
    QString target{};
    QStringList events{};
    int failingCall = -1;

    // The lambdas in calls() capture nothing, so they reach the journal through this one static
    // instance.
    static FlushJournal& current() {
        static FlushJournal journal;
        return journal;
    }
    // The content is trimmed, or recorded as "none" when the file cannot be opened;
    // events.size()-1 is this call's zero-based number, and only a match returns -1 with errno set
    // to EIO.
    static int record(const char* what) {
        FlushJournal& journal = current();
        QFile file(journal.target);
        const QString content =
            file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QStringLiteral("none");
        journal.events << QString::fromLatin1(what) + QStringLiteral(" with target ") + content;
        if (journal.events.size() - 1 != journal.failingCall)
            return 0;
        errno = EIO;
        return -1;
    }
    // The descriptor argument is ignored; only the order of the calls and the target's content
    // matter here.
    static StorageFlush calls() {
        return StorageFlush{.flushData = [](int) { return record("data"); },
                            .flushFolder =
                                [](int) {
                                    return record("folder");
                                }};
    }
};

TEST(ProfileFile, SaveFlushesTheDataBeforeItReplacesTheFileAndTheFolderAfter) {
    const QString ioError = QString::fromLocal8Bit(strerror(EIO));
    struct Case {
        const char* name;
        int failingCall;
        bool saved;
        const char* content;
        QString error;
    };
    // The data flush sees the old content and the folder flush sees the new one, which proves the
    // order: flush the data, replace the file, then flush the folder. When the data flush fails,
    // no folder flush runs and the old content stays; when the folder flush fails, the new content
    // stays but the save still reports failure.
    const Case cases[] = {
        {"both flushes succeed", -1, true, "K=new", QString()},
        {"the data flush fails", 0, false, "K=old",
         QStringLiteral("The data could not be flushed to the disk: ") + ioError},
        {"the folder flush fails", 1, false, "K=new",
         QStringLiteral("The file was written, but its folder could not be flushed to the disk: ") + ioError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("config.qcf"));
        // The first save uses the default flushes, and the journal is reset only afterwards, so
        // its events hold just the save under test.
        ASSERT_TRUE(saveFileAtomically(path, "K=old\r\n"));
        FlushJournal::current() = FlushJournal{.target = path, .failingCall = c.failingCall};

        QString error;
        EXPECT_EQ(saveFileAtomically(path, "K=new\r\n", &error, FlushJournal::calls()), c.saved);
        EXPECT_EQ(error, c.error);
        QStringList expected{QStringLiteral("data with target K=old")};
        if (c.failingCall != 0)
            expected << QStringLiteral("folder with target K=new");
        EXPECT_EQ(FlushJournal::current().events, expected);
        EXPECT_EQ(ProfileFile::load(path).toBytes(), QByteArray(c.content) + "\r\n");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.qcf")})
            << "no temporary file may stay behind";
    }
}

TEST(ProfileFile, SaveIntoAMissingFolderFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // Missing intermediate folders are not created, and the error text includes the system message
    // for ENOENT.
    EXPECT_FALSE(ProfileFile().save(dir.filePath(QStringLiteral("no/such/settings.ini")), &error));
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(strerror(ENOENT)))) << error.toStdString();
}

// A save renames its new file over the name: over a FIFO or a device node that would leave a regular file in its place.
TEST(ProfileFile, SaveRefusesANameThatIsNoRegularFileAndLeavesItAsItIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString linkToFifo = dir.filePath(QStringLiteral("link-to-fifo"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // An empty device path skips that case, and only a device created inside the folder adds an
    // entry named "null" to the listing.
    const QString device = harmlessCharacterDevice(dir.path());
    const struct {
        QString path;
        mode_t type;
        const char* kind;
    } cases[] = {
        {fifo, S_IFIFO, "a FIFO (named pipe)"},
        {linkToFifo, S_IFIFO, "a FIFO (named pipe)"},
        {folder, S_IFDIR, "a folder"},
        {device, S_IFCHR, "a character device"},
    };
    for (const auto& c : cases) {
        if (c.path.isEmpty())
            continue;
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        EXPECT_FALSE(saveFileAtomically(c.path, "K=new\r\n", &error, {}, LockedFolder::WriteInPlace));
        EXPECT_EQ(error.toStdString(),
                  std::string("Not a regular file but ") + c.kind + ": a save replaces regular files only");
        // fileType on the link reports the FIFO it names, which shows that the refused save left
        // every node of the type it had.
        EXPECT_EQ(fileType(c.path), c.type);
    }
    EXPECT_TRUE(QFileInfo(linkToFifo).isSymLink());
    QStringList names{QStringLiteral("fifo"), QStringLiteral("folder"), QStringLiteral("link-to-fifo")};
    if (device.startsWith(dir.path()))
        names << QStringLiteral("null");
    // System and hidden entries are listed as well, so even a hidden temporary file would show up;
    // the names are sorted to match the expected list.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        names)
        << "no temporary file may stay behind";
}

// A link to a regular file, or to a name not yet taken, stays a link: the file it names is written.
TEST(ProfileFile, SaveThroughASymbolicLinkWritesTheFileItNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("existing.qcf"));
    ASSERT_TRUE(saveFileAtomically(existing, "K=old\r\n"));
    const QString missing = dir.filePath(QStringLiteral("missing.qcf"));
    // One target exists and one does not yet; in both cases the link must stay a link and the
    // target must hold the new content.
    for (const QString& target : {existing, missing}) {
        SCOPED_TRACE(target.toStdString());
        const QString link = target + QStringLiteral(".link");
        ASSERT_TRUE(QFile::link(target, link));
        QString error;
        EXPECT_TRUE(saveFileAtomically(link, "K=new\r\n", &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(ProfileFile::load(target).toBytes(), QByteArray("K=new\r\n"));
    }
}

// formatKeyLine pads the key to 15 characters and then adds the separator and the value; "UNIT"
// takes 11 spaces, while a 15-character key, trailing blank included, takes none.
TEST(ProfileTextWriter, WritesTheFixedWidthKeyColumn) {
    struct Case {
        const char* key;
        const char* separator;
        const char* value;
        const char* line;
    };
    const Case cases[] = {
        {"UNIT", "=", "1", "UNIT           =1"},
        {"KFACTORDECIMALS", "=", "0", "KFACTORDECIMALS=0"},
        {"UNITCONVERSION ", "=", "1", "UNITCONVERSION =1"},
        {"PASSWORD", "\t", "Not set", "PASSWORD       \tNot set"},
        {"ID", ";", "R410-A_010203", "ID             ;R410-A_010203"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileTextWriter::formatKeyLine(QString::fromLatin1(c.key), QString::fromLatin1(c.separator),
                                                   QString::fromLatin1(c.value))
                      .toStdString(),
                  c.line);
    }
}

// addLine() with no text writes an empty line, and '³' is encoded as the single byte 0xB3; reading
// the output back proves that the padded key column parses.
TEST(ProfileTextWriter, ProducesEightBitLinesWithCrLfThatTheReaderAccepts) {
    ProfileTextWriter writer;
    writer.addLine(QStringLiteral("Company name: Acme"));
    writer.addLine();
    writer.addSection(QStringLiteral("TOTAL"));
    writer.addKey(QStringLiteral("UNIT"), QStringLiteral("3"));
    writer.addKey(QStringLiteral("NOTE"), QStringLiteral("m³"));
    writer.addLine();

    EXPECT_EQ(writer.toBytes(), QByteArray("Company name: Acme\r\n\r\n[TOTAL]\r\nUNIT           =3\r\n"
                                           "NOTE           =m\xb3\r\n\r\n"));
    const ProfileFile reread = ProfileFile::fromBytes(writer.toBytes());
    EXPECT_EQ(reread.readInteger(QStringLiteral("TOTAL"), QStringLiteral("UNIT"), 0), 3);
    EXPECT_EQ(reread.readString(QStringLiteral("TOTAL"), QStringLiteral("NOTE"), {}), QStringLiteral("m³"));
}

} // namespace
