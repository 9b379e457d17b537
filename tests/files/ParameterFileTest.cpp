/*
 * Qt Test suite for reading and writing parameter files. Each test builds its own FilesTestBench,
 * selects a model, and calls WriteParameterFile or ReadParameterFile on its files object. It then
 * checks the store through the PageValues helpers and confirms that bench.problems() stayed empty.
 * Each data-driven slot is paired with a _data slot that fills its QTest columns row by row.
 * Helpers in the anonymous namespace build string lists, list the section names of a written file,
 * format read findings, and edit written files key by key.
 */
#include "FileLayout.h"
#include "FilesTestBench.h"
#include "PageValues.h"
#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Turns a list of Latin-1 literals into a QStringList, so expected section and key lists can be
// written inline.
QStringList texts(std::initializer_list<const char*> latin1) {
    QStringList list;
    for (const char* text : latin1)
        list << QString::fromLatin1(text);
    return list;
}

const QString kOfflineR412LP = QStringLiteral("R412-A-LP");
// The largest file the reader takes.
constexpr int kLargestFile = 1024 * 1024;

// The section names of a written file, in order.
QStringList sectionsOf(const QByteArray& bytes) {
    // The file is split on '\n' only, so any '\r' after ']' stays outside the captured name; for
    // example "[TOTAL]\r" yields "TOTAL".
    QStringList sections;
    for (const QByteArray& line : bytes.split('\n'))
        if (line.startsWith('['))
            sections << QString::fromLatin1(line.mid(1, line.indexOf(']') - 1));
    return sections;
}

// A finding as one line: section, key, problem, the file's value, the accepted values and the value taken.
QString findingLine(const FileKeyFinding& finding) {
    // Indexed by the finding's problem as an int, so this order must match the order of the
    // problem enum.
    const char* problems[] = {"missing", "not a number", "out of range"};
    // When the accepted range is empty the format leaves two spaces before "->", as in "[FLOWRATE]
    // PULSES missing ''  -> 10".
    return QStringLiteral("[%1] %2 %3 '%4' %5 -> %6")
        .arg(finding.section, finding.key, QLatin1String(problems[static_cast<int>(finding.problem)]),
             finding.fileValue, finding.accepted, finding.taken);
}

// The file with each change applied to its first line of the key: "KEY=value" sets the value, "-KEY" removes the line.
QByteArray changedFile(QByteArray bytes, const QStringList& changes) {
    // Latin-1 maps each byte to one character and back again, so unchanged bytes are written out
    // exactly as read.
    QString text = QString::fromLatin1(bytes);
    for (const QString& change : changes) {
        const bool removal = change.startsWith(u'-');
        // For a setting, the key is the text before the first '=', so "PULSES=300" changes the
        // PULSES line.
        const QString key = removal ? change.mid(1) : change.section(u'=', 0, 0);
        // Anchored at a line start by the multiline option, the pattern allows spaces between key
        // and '=', and requires the line to end in "\r\n". match returns the first such line only.
        const QRegularExpression line(QStringLiteral("^%1 *=[^\r]*\r\n").arg(key), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch found = line.match(text);
        // An empty result means a key was not found; callers check for that before writing the
        // file.
        if (!found.hasMatch())
            return {};
        // The replacement line is written without the writer's padding, so "PULSES         =20"
        // becomes "PULSES=300"; a removal deletes the whole line including its "\r\n".
        text.replace(found.capturedStart(), found.capturedLength(),
                     removal ? QString() : change + QStringLiteral("\r\n"));
    }
    return text.toLatin1();
}

} // namespace

// Each slot is one test case run by QTEST_MAIN, and each _data slot supplies the rows for the slot
// of the same name.
class ParameterFileTest : public QObject {
    Q_OBJECT

private slots:
    void savedConfigurationLoadsBackUnchanged();
    void everyConversionModeReadsBackItsUnits_data();
    void everyConversionModeReadsBackItsUnits();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void readsKeysByTheProfileRules_data();
    void readsKeysByTheProfileRules();
    void invalidDailyTimeStopsTheReadWithAnError();
    void readNamesTheKeysItDidNotTakeAsTheyStood_data();
    void readNamesTheKeysItDidNotTakeAsTheyStood();
    void defaultFlagFixesBusSettingsAndIdentityTexts();
    void writtenSectionsFollowModelAndVariant_data();
    void writtenSectionsFollowModelAndVariant();
    void writeIntoAMissingFolderFailsWithAReason();
    void largestAcceptedFileLoadsWithReadDefaults();
    void headerTextsCannotAddLines();
    void pastedLineBreaksInValuesCannotAddLines();
};

void ParameterFileTest::savedConfigurationLoadsBackUnchanged() {
    FilesTestBench bench;
    bench.select(kOfflineR412LP);
    applyChangedConfiguration(*bench.values);
    const QMap<QString, QString> saved = fileValues(*bench.values);
    // Confirms every value took hold in the store before writing, so a later mismatch points at
    // the file rather than at setting the values.
    for (const NamedValue& v : changedConfiguration())
        QCOMPARE(saved.value(v.name), v.value);

    const QString path = bench.path(QStringLiteral("all.qcf"));
    // The last argument is the default-file flag; false writes a full configuration file.
    QVERIFY(bench.files->WriteParameterFile(path, bench.state.DefaultConfigName, QStringLiteral("="), false));
    // Outside a load the factory values' return to "Auto volume" asks first.
    bench.dialogs.expectMessage(FilesTestBench::conversionQuestion(), DialogButton::Yes);
    bench.files->SetFactoryValues();
    // Factory values leave conversion index 1, while the saved file holds index 0, so the read has
    // to restore the mode.
    QCOMPARE(bench.values->optionIndex(Param::FlowmeterConversionGroup), 1);
    // Guarantees the read below has something to restore rather than passing on an unchanged
    // store.
    QVERIFY(fileValues(*bench.values) != saved);

    QCOMPARE(bench.files->ReadParameterFile(path, bench.state.DefaultConfigName, false), ParameterFileRead::Loaded);
    const QMap<QString, QString> loaded = fileValues(*bench.values);
    // Iterates over the saved map, so every control of the file layout is checked after loading.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        QCOMPARE(loaded.value(it.key()), it.value());
    // The saved mode is index 0 from changedConfiguration, and the read records that mode as
    // confirmed.
    QCOMPARE(bench.state.ConfirmedConversion, 0);
    // The loading flag must be cleared once the read has finished.
    QVERIFY(!bench.state.LoadingValues);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// The units come before the conversion mode in the file; each must still be judged by the mode it was saved under,
// not by the factory mode in force when it is read.
void ParameterFileTest::everyConversionModeReadsBackItsUnits_data() {
    // All four columns are option indexes: the conversion mode and one unit index for each unit
    // group.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("totalUnit");
    QTest::addColumn<int>("flowrateUnit");
    QTest::addColumn<int>("flowmeterUnit");
    QTest::newRow("Hand with lb and g") << 0 << 9 << 12 << 5;
    QTest::newRow("Hand with units without a category") << 0 << 0 << 18 << 1;
    QTest::newRow("Auto volume") << 1 << 3 << 9 << 6;
    QTest::newRow("Auto mass with lb") << 2 << 9 << 15 << 9;
}

void ParameterFileTest::everyConversionModeReadsBackItsUnits() {
    QFETCH(int, mode);
    QFETCH(int, totalUnit);
    QFETCH(int, flowrateUnit);
    QFETCH(int, flowmeterUnit);
    FilesTestBench saving;
    saving.select(kOfflineR412LP);
    applyChangedConfiguration(*saving.values);
    {
        const ParameterStore::BatchScope loading = saving.values->beginBatch(ParameterStore::Batch::Load);
        saving.values->setOptionIndex(Param::FlowmeterConversionGroup, mode);
        saving.values->setOptionIndex(Param::TotalUnitGroup, totalUnit);
        saving.values->setOptionIndex(Param::FlowrateUnitGroup, flowrateUnit);
        saving.values->setOptionIndex(Param::FlowmeterUnitGroup, flowmeterUnit);
    }
    saving.values->UpdateValues();
    const QMap<QString, QString> saved = fileValues(*saving.values);
    // Checks that the units survived the mode change in the store, so the file really holds the
    // values the row asks for.
    QCOMPARE(saved.value(QStringLiteral("TotalUnitGroup")), QString::number(totalUnit));
    QCOMPARE(saved.value(QStringLiteral("FlowrateUnitGroup")), QString::number(flowrateUnit));
    QCOMPARE(saved.value(QStringLiteral("FlowmeterUnitGroup")), QString::number(flowmeterUnit));
    const QString path = saving.path(QStringLiteral("units.qcf"));
    QVERIFY(saving.files->WriteParameterFile(path, saving.state.DefaultConfigName, QStringLiteral("="), false));

    // A separate bench starts from factory values, so the read begins under the factory mode and
    // the file's own mode must decide how its units are judged.
    FilesTestBench reading;
    reading.select(kOfflineR412LP);
    QCOMPARE(reading.files->ReadParameterFile(path, reading.state.DefaultConfigName, false), ParameterFileRead::Loaded);
    reading.values->UpdateValues();
    QCOMPARE(fileValues(*reading.values), saved);
    // The mode the file was saved under becomes the confirmed conversion after the read.
    QCOMPARE(reading.state.ConfirmedConversion, mode);
    QVERIFY2(reading.problems().isEmpty(), qPrintable(reading.problems()));
}

void ParameterFileTest::refusedFilesChangeNothing_data() {
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");

    // A well-formed section follows the identity in each row, so any refusal must come from the
    // identity or from the form of the file.
    const QByteArray body = "[TOTAL]\r\nKFACTOR=99\r\n";
    // expectedName is the identity the read must match; each row's file holds something else or
    // cannot be read as a file.
    QTest::newRow("offline file while a device with firmware 10203 is connected")
        << "R410-A_010203" << QByteArray("[MODEL]\r\nID=R410-A_000000\r\n" + body) << "file";
    QTest::newRow("another model") << "R410-A_000000" << QByteArray("[MODEL]\r\nID=R412-A_000000\r\n" + body) << "file";
    QTest::newRow("identity in other case")
        << "R410-A_000000" << QByteArray("[MODEL]\r\nID=r410-a_000000\r\n" + body) << "file";
    QTest::newRow("no [MODEL] section") << "R410-A_000000" << body << "file";
    QTest::newRow("tab-separated export")
        << "R410-A_000000" << QByteArray("[MODEL]\r\nID             \tR410-A_000000\r\n" + body) << "file";
    // 4096 bytes in a repeating pattern that starts with a zero byte.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) % 256));
    QTest::newRow("binary with NUL bytes") << "R410-A_000000" << binary << "file";
    QTest::newRow("NUL inside the identity")
        << "R410-A_000000" << QByteArray("[MODEL]\r\nID=R410-A") + '\0' + "_000000\r\n" + body << "file";
    const QByteArray valid = "[MODEL]\r\nID=R410-A_000000\r\n" + body;
    // The padding brings the file to exactly kLargestFile + 1 bytes: valid.size() plus
    // kLargestFile + 1 - valid.size().
    QTest::newRow("one byte over the size limit")
        << "R410-A_000000" << QByteArray(valid + QByteArray(kLargestFile + 1 - valid.size(), ';')) << "file";
    // These rows carry no bytes; kind decides what, if anything, is created at the path.
    QTest::newRow("a folder") << "R410-A_000000" << QByteArray() << "folder";
    QTest::newRow("a named pipe without writer") << "R410-A_000000" << QByteArray() << "fifo";
    QTest::newRow("missing file") << "R410-A_000000" << QByteArray() << "missing";
}

void ParameterFileTest::refusedFilesChangeNothing() {
    QFETCH(QString, expectedName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    FilesTestBench bench;
    // A non-default K-factor means a partly applied KFACTOR=99 would change the before map.
    bench.values->setText(Param::TotalKFactorEdit, QStringLiteral("4321"));
    const QMap<QString, QString> before = fileValues(*bench.values);

    const QString path = bench.path(QStringLiteral("candidate.qcf"));
    // For "missing" nothing is created, so the path does not exist at all.
    if (kind == QStringLiteral("file"))
        bench.writeFile(path, bytes);
    else if (kind == QStringLiteral("folder"))
        QDir().mkpath(path);
    else if (kind == QStringLiteral("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

    QCOMPARE(bench.files->ReadParameterFile(path, expectedName, false), ParameterFileRead::Refused);
    // The whole map of file values must be exactly as it was before the refused read.
    QCOMPARE(fileValues(*bench.values), before);
    QVERIFY(!bench.state.LoadingValues);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void ParameterFileTest::readsKeysByTheProfileRules_data() {
    // Each row gives the raw section text to read, the control to inspect, and its expected value
    // in pageValue's text form.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hexadecimal integer") << QByteArray("[TOTAL]\r\nKFACTOR=0x10\r\n") << "TotalKFactorEdit"
                                         << "16";
    QTest::newRow("junk integer gives the read default")
        << QByteArray("[TOTAL]\r\nKFACTOR=abc\r\n") << "TotalKFactorEdit"
        << "1";
    QTest::newRow("missing key gives the read default")
        << QByteArray("[FLOWRATE]\r\nPULSES=20\r\n") << "FlowrateCutoffEdit"
        << "300";
    QTest::newRow("leading zeros dropped") << QByteArray("[FLOWRATE]\r\nPULSES=007\r\n") << "FlowratePulsesEdit"
                                           << "7";
    QTest::newRow("lower-case names and blanks around them")
        << QByteArray("[flowrate]\r\n  pulses   =  42  \r\n") << "FlowratePulsesEdit"
        << "42";
    QTest::newRow("index above the last item") << QByteArray("[TOTAL]\r\nDECIMALS=99\r\n") << "TotalDecimalsGroup"
                                               << "3";
    QTest::newRow("unit above the last item under Hand")
        << QByteArray("[FLOWMETER]\r\nUNITCONVERSION=0\r\nUNIT=99\r\n") << "FlowmeterUnitGroup"
        << "10";
    QTest::newRow("negative index selects the first item")
        << QByteArray("[TOTAL]\r\nDECIMALS=-5\r\n") << "TotalDecimalsGroup"
        << "0";
    QTest::newRow("conversion mode taken without a question")
        << QByteArray("[FLOWMETER]\r\nUNITCONVERSION=2\r\n") << "FlowmeterConversionGroup"
        << "2";
    QTest::newRow("address kept as text")
        << QByteArray("[COMMUNICATION]\r\nADDRESS=  0x1F \r\n") << "CommunicAddressEdit"
        << "0x1F";
    QTest::newRow("communication delay read as integer")
        << QByteArray("[COMMUNICATION]\r\nCOMMDELAY=0x20\r\n") << "CommDelayEdit"
        << "32";
    // Rows with empty bytes check the value a control gets when the file has no key for it.
    QTest::newRow("missing linearisation: factors 0") << QByteArray() << "FactorEdit7"
                                                      << "0";
    QTest::newRow("missing linearisation: decimals 1") << QByteArray() << "LinearisationDecimalsGroup"
                                                       << "1";
    QTest::newRow("missing text gives Not set") << QByteArray() << "OthersPasswordEdit"
                                                << "Not set";
    QTest::newRow("long value cut at 2047 characters")
        << QByteArray("[OTHERS]\r\nMODEL=" + QByteArray(5000, 'x') + "\r\n") << "OthersModelEdit"
        << QString(2047, u'x');
    QTest::newRow("daily time without seconds") << QByteArray("[DATALOGGING]\r\nDAILY1=7:05\r\n") << "DataLogDaily1"
                                                << "07:05:00";
    QTest::newRow("missing daily time") << QByteArray() << "DataLogDaily2"
                                        << "00:00:00";
    QTest::newRow("hexadecimal with upper-case prefix") << QByteArray("[OTHERS]\r\nTAG=0X2a\r\n") << "OthersTagEdit"
                                                        << "42";
}

void ParameterFileTest::readsKeysByTheProfileRules() {
    QFETCH(QByteArray, lines);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    FilesTestBench bench;
    bench.select(kOfflineR412LP);
    const QString path = bench.path(QStringLiteral("keys.qcf"));
    // The first line is a header holding '=', so the read must not take it as a key before the
    // first section.
    bench.writeFile(path, "Company name: x=y\r\n" + bench.configurationBytes(lines));

    QCOMPARE(bench.files->ReadParameterFile(path, bench.state.DefaultConfigName, false), ParameterFileRead::Loaded);
    QCOMPARE(pageValue(*bench.values, control), expected);
    // The confirmed conversion follows the store's mode after the read, whether or not the row's
    // file sets it.
    QCOMPARE(bench.state.ConfirmedConversion, bench.values->optionIndex(Param::FlowmeterConversionGroup));
    QVERIFY(!bench.state.LoadingValues);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void ParameterFileTest::invalidDailyTimeStopsTheReadWithAnError() {
    FilesTestBench bench;
    bench.select(kOfflineR412LP);
    const QString path = bench.path(QStringLiteral("badtime.qcf"));
    bench.writeFile(path, bench.configurationBytes("[DATALOGGING]\r\nLOGINT=3\r\nDAILY1=25:99\r\nDAILY2=09:00:00\r\n"
                                                   "[OTHERS]\r\nTAG=55\r\n"));
    // The error message is expected with an Ok button and is answered Ok.
    bench.dialogs.expectMessage(MessageRequest{.text = QStringLiteral("'25:99' is not a valid time"),
                                               .caption = FilesTestBench::plainCaption(),
                                               .icon = DialogIcon::Error,
                                               .buttons = DialogButton::Ok},
                                DialogButton::Ok);

    QCOMPARE(bench.files->ReadParameterFile(path, bench.state.DefaultConfigName, false), ParameterFileRead::Stopped);
    // LOGINT=3 comes before the bad time and is taken, while DAILY2 and TAG come after it and keep
    // their values of 00:00 and "0".
    QCOMPARE(bench.values->optionIndex(Param::DataLogIntervalGroup), 3);
    QCOMPARE(bench.values->time(Param::DataLogDaily2), QTime(0, 0));
    QCOMPARE(bench.values->text(Param::OthersTagEdit), QStringLiteral("0"));
    QVERIFY(!bench.state.LoadingValues);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void ParameterFileTest::readNamesTheKeysItDidNotTakeAsTheyStood_data() {
    // isDefault is passed to both the write and the read; changes are applied to the written file,
    // and findings is the list of expected findingLine texts.
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("findings");

    // Rows without changes read back a file exactly as written, so they expect no findings at all.
    QTest::newRow("complete file") << kOfflineR412LP << false << QStringList() << QStringList();
    QTest::newRow("R410 files have no linearisation") << "R410-A" << false << QStringList() << QStringList();
    QTest::newRow("default files have no bus settings") << "R410-A" << true << QStringList() << QStringList();
    QTest::newRow("hexadecimal in range") << kOfflineR412LP << false << texts({"GRAPHSPAN=0x10"}) << QStringList();
    QTest::newRow("empty password, not written") << kOfflineR412LP << false << texts({"PASSWORD="}) << QStringList();
    // Findings follow the order of the file, not the order of the changes: PULSES, then FACTA,
    // then DAILY1.
    QTest::newRow("missing keys") << kOfflineR412LP << false << texts({"-PULSES", "-DAILY1", "-FACTA"})
                                  << texts({"[FLOWRATE] PULSES missing ''  -> 10",
                                            "[LINEARISATION] FACTA missing ''  -> 0",
                                            "[DATALOGGING] DAILY1 missing ''  -> 00:00:00"});
    // Out-of-range indexes are clamped to the nearest end, so 9 in 0..5 gives 5 and -1 gives 0;
    // "fast" is not a number and gives 1.
    QTest::newRow("option indexes") << kOfflineR412LP << false << texts({"BRIGHTNESS=9", "FUNCTION=-1", "LCDNEW=fast"})
                                    << texts({"[DISPLAY] FUNCTION out of range '-1' 0..1 -> 0",
                                              "[DISPLAY] BRIGHTNESS out of range '9' 0..5 -> 5",
                                              "[POWERMANAGEMENT] LCDNEW not a number 'fast' 0..5 -> 1"});
    // PULSES 300 becomes 255, COMMDELAY 70000 becomes 65535 and WIDTH -5 becomes 0. TAG 4294967296
    // is out of range yet gives 0, and 1e20 counts as not a number.
    QTest::newRow("numbers") << kOfflineR412LP << false
                             << texts({"PULSES=300", "FREQ5=1e20", "COMMDELAY=70000", "TAG=4294967296", "WIDTH=-5"})
                             << texts({"[FLOWRATE] PULSES out of range '300' 0..255 -> 255",
                                       "[LINEARISATION] FREQ5 not a number '1e20' 0..99999 -> 0",
                                       "[PULSE] WIDTH out of range '-5' 0..255 -> 0",
                                       "[COMMUNICATION] COMMDELAY out of range '70000' 0..65535 -> 65535",
                                       "[OTHERS] TAG out of range '4294967296' 0..9999999 -> 0"});
    // These texts are still reported, but the taken value stays the text as written, such as 300
    // and 12a4.
    QTest::newRow("texts the instrument takes as numbers")
        << kOfflineR412LP << false << texts({"ADDRESS=300", "PASSWORD=12a4"})
        << texts({"[COMMUNICATION] ADDRESS out of range '300' 0..255 -> 300",
                  "[OTHERS] PASSWORD not a number '12a4' 0..9999 -> 12a4"});
}

void ParameterFileTest::readNamesTheKeysItDidNotTakeAsTheyStood() {
    QFETCH(QString, model);
    QFETCH(bool, isDefault);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, findings);
    FilesTestBench bench;
    bench.select(model);
    const QString name = bench.state.DefaultConfigName;
    // Loads the named default file into the store before writing, so the written file starts from
    // those values.
    QVERIFY(bench.files->LoadDefaultFile(name));
    const QString path = bench.path(QStringLiteral("written.qcf"));
    QVERIFY(bench.files->WriteParameterFile(path, name, QStringLiteral("="), isDefault));
    // changedFile returns empty bytes when a key to change is missing, so the next check catches a
    // row naming an unknown key.
    const QByteArray bytes = changedFile(bench.readFile(path), changes);
    QVERIFY(!bytes.isEmpty());
    bench.writeFile(path, bytes);

    QList<FileKeyFinding> found;
    // Passing &found makes the read fill in one finding for each key it did not take as written.
    QCOMPARE(bench.files->ReadParameterFile(path, name, isDefault, &found), ParameterFileRead::Loaded);
    QStringList lines;
    for (const FileKeyFinding& finding : found)
        lines << findingLine(finding);
    QCOMPARE(lines, findings);
    // Each finding names its control, which holds the value taken.
    for (const FileKeyFinding& finding : found)
        QCOMPARE(pageValue(*bench.values, finding.control), finding.taken);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void ParameterFileTest::defaultFlagFixesBusSettingsAndIdentityTexts() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    const QString path = bench.path(QStringLiteral("R410-A_000000_dft.ini"));
    bench.writeFile(path, bench.configurationBytes("[COMMUNICATION]\r\nPROTOCOL=2\r\nSPEED=5\r\nADDRESS=9\r\n"
                                                   "DATABITS=1\r\nPARITY=2\r\nCOMMDELAY=99\r\n"
                                                   "[OTHERS]\r\nTAG=5\r\nPASSWORD=1234\r\nMODEL=X\r\nVERSION=Y\r\n"
                                                   "SERIAL=Z\r\n"));

    // true marks a default file: its bus settings and identity texts are replaced by fixed values,
    // while TAG=5 is still taken from the file.
    QCOMPARE(bench.files->ReadParameterFile(path, bench.state.DefaultConfigName, true), ParameterFileRead::Loaded);
    const QList<NamedValue> expected{
        {QStringLiteral("CommunicProtocolGroup"), QStringLiteral("1")},
        {QStringLiteral("CommunicSpeedGroup"), QStringLiteral("3")},
        {QStringLiteral("CommunicAddressEdit"), QStringLiteral("1")},
        {QStringLiteral("CommunicDatabitsGroup"), QStringLiteral("0")},
        {QStringLiteral("CommunicParityGroup"), QStringLiteral("0")},
        {QStringLiteral("CommDelayEdit"), QStringLiteral("15")},
        {QStringLiteral("OthersPasswordEdit"), QString()},
        {QStringLiteral("OthersModelEdit"), QString()},
        {QStringLiteral("OthersVersionEdit"), QString()},
        {QStringLiteral("OthersSerialEdit"), QString()},
        {QStringLiteral("OthersTagEdit"), QStringLiteral("5")},
    };
    // The control name is the failure message, so a failing entry says which control differs.
    for (const NamedValue& v : expected)
        QVERIFY2(pageValue(*bench.values, v.name) == v.value, qPrintable(v.name));
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void ParameterFileTest::writtenSectionsFollowModelAndVariant_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("othersKeys");

    // Expected section lists are compared in order; models differ only in LINEARISATION, and
    // default files drop COMMUNICATION.
    const QStringList common = texts({"MODEL", "TOTAL", "FLOWRATE", "DISPLAY", "POWERMANAGEMENT", "FLOWMETER"});
    const QStringList outputs = texts({"ANALOG", "PULSE"});
    const QStringList allOthers = texts({"TAG", "KEYLOCK", "PASSWORD", "MODEL", "VERSION", "SERIAL"});
    QTest::newRow("R410-A configuration")
        << QStringLiteral("R410-A") << false << common + outputs + texts({"COMMUNICATION", "DATALOGGING", "OTHERS"})
        << allOthers;
    QTest::newRow("R412-A configuration")
        << QStringLiteral("R412-A") << false
        << common + texts({"LINEARISATION"}) + outputs + texts({"COMMUNICATION", "DATALOGGING", "OTHERS"}) << allOthers;
    // Default files write only TAG and KEYLOCK in OTHERS.
    QTest::newRow("R410-A-LP default file")
        << QStringLiteral("R410-A-LP") << true << common + outputs + texts({"DATALOGGING", "OTHERS"})
        << texts({"TAG", "KEYLOCK"});
    QTest::newRow("R412-A default file") << QStringLiteral("R412-A") << true
                                         << common + texts({"LINEARISATION"}) + outputs +
                                                texts({"DATALOGGING", "OTHERS"})
                                         << texts({"TAG", "KEYLOCK"});
}

void ParameterFileTest::writtenSectionsFollowModelAndVariant() {
    QFETCH(QString, model);
    QFETCH(bool, isDefault);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, othersKeys);
    FilesTestBench bench;
    bench.select(model);
    const QString path = bench.path(QStringLiteral("sections.ini"));
    QVERIFY(bench.files->WriteParameterFile(path, bench.state.DefaultConfigName, QStringLiteral("="), isDefault));

    const QByteArray bytes = bench.readFile(path);
    // The whole ordered list of sections must match, not just the set of names.
    QCOMPARE(sectionsOf(bytes), sections);
    const ProfileFile profile = ProfileFile::fromBytes(bytes);
    QCOMPARE(profile.keys(QStringLiteral("OTHERS")), othersKeys);
    if (sections.contains(QStringLiteral("LINEARISATION")))
        QCOMPARE(profile.keys(QStringLiteral("LINEARISATION")).size(), 33);
}

void ParameterFileTest::writeIntoAMissingFolderFailsWithAReason() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    QString reason;
    // Parent folders are not created, so the write fails and must fill reason.
    QVERIFY(!bench.files->WriteParameterFile(bench.path(QStringLiteral("missing/folder/x.qcf")),
                                             bench.state.DefaultConfigName, QStringLiteral("="), false, &reason));
    QVERIFY(!reason.isEmpty());
}

// Just under the size limit, with nothing but empty lines after the identity: every key takes its read default.
void ParameterFileTest::largestAcceptedFileLoadsWithReadDefaults() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    const QByteArray head = bench.configurationBytes(QByteArray());
    const QString path = bench.path(QStringLiteral("large.qcf"));
    // The file is padded with '\n' to exactly kLargestFile bytes, the limit itself; the
    // refused-file row covers one byte more.
    bench.writeFile(path, head + QByteArray(kLargestFile - head.size(), '\n'));

    QCOMPARE(bench.files->ReadParameterFile(path, bench.state.DefaultConfigName, false), ParameterFileRead::Loaded);
    // These are the same read defaults a file without the keys gives, for example 300 for the
    // flowrate cutoff.
    QCOMPARE(bench.values->text(Param::FlowrateCutoffEdit), QStringLiteral("300"));
    QCOMPARE(bench.values->text(Param::DisplayBargraphEdit), QStringLiteral("1000"));
}

void ParameterFileTest::headerTextsCannotAddLines() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    // Line breaks in the header texts are written as spaces, one per character, so "\r\n" becomes
    // two spaces and "\n" becomes one.
    bench.state.CompanyName = QStringLiteral("Acme\r\n[MODEL]\r\nID=R412-A_000000");
    bench.state.DeviceLocation = QStringLiteral("Hall\n2");
    const QString path = bench.path(QStringLiteral("header.qcf"));
    QVERIFY(bench.files->WriteParameterFile(path, bench.state.DefaultConfigName, QStringLiteral("="), false));

    QVERIFY(bench.readFile(path).startsWith("Company name: Acme  [MODEL]  ID=R412-A_000000\r\n"
                                            "Device location: Hall 2\r\n"));
    // Reading the file back still works, so the text in the header did not become a second
    // identity.
    QCOMPARE(bench.files->ReadParameterFile(path, bench.state.DefaultConfigName, false), ParameterFileRead::Loaded);
}

void ParameterFileTest::pastedLineBreaksInValuesCannotAddLines() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    // Values containing line breaks must stay on one written line, or they could add sections or
    // keys.
    bench.values->setText(Param::CommunicAddressEdit, QStringLiteral("7\r\n[MODEL]\r\nID=R412-A_000000"));
    bench.values->setText(Param::OthersPasswordEdit, QStringLiteral("1\n2"));
    const QString path = bench.path(QStringLiteral("values.qcf"));
    QVERIFY(bench.files->WriteParameterFile(path, bench.state.DefaultConfigName, QStringLiteral("="), false));

    const QByteArray bytes = bench.readFile(path);
    // Each CR and LF becomes a space, and the key is padded to a column before '='.
    QVERIFY(bytes.contains("\r\nADDRESS        =7  [MODEL]  ID=R412-A_000000\r\n"));
    QVERIFY(bytes.contains("\r\nPASSWORD       =1 2\r\n"));
    // Only the real [MODEL] section exists in the written file.
    QCOMPARE(sectionsOf(bytes).count(QStringLiteral("MODEL")), 1);
    QCOMPARE(bench.files->ReadParameterFile(path, bench.state.DefaultConfigName, false), ParameterFileRead::Loaded);
    // The password reads back with the space that replaced its line break.
    QCOMPARE(bench.values->text(Param::OthersPasswordEdit), QStringLiteral("1 2"));
}

// QTEST_MAIN provides main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(ParameterFileTest)
#include "ParameterFileTest.moc"
