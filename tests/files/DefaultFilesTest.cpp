/*
 * Tests how ConfigurationFiles finds, creates, loads and saves a model's default configuration
 * file and how it fills the pages with factory values. Each test builds a fresh FilesTestBench,
 * selects a model with bench.select, and then calls LoadDefaultFile or one of the Load, Save or
 * Factory button handlers. Every dialog a handler is to show is queued beforehand with
 * bench.dialogs.expectMessage, in the order it appears and with the answer to give. Each test ends
 * by requiring bench.problems() to be empty. Default file names join the model name and a
 * six-digit number: 000000 after an offline selection, and 010203 after select was given 10203.
 */
#include "AtomicFileSave.h"
#include "FilesTestBench.h"
#include "FolderLock.h"
#include "PageValues.h"
#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Builds the Yes/No question that the default-configuration buttons show, so that an expectation
// carries the same text, caption, icon and buttons as the dialog the handler raises.
MessageRequest question(const QString& text) {
    return MessageRequest{.text = text,
                          .caption = QStringLiteral("Default configuration"),
                          .icon = DialogIcon::Question,
                          .buttons = DialogButton::Yes | DialogButton::No};
}

// Asked by LoadDefaultButtonClick before it loads, and kSaveQuestion by SaveDefaultButtonClick
// before it writes. The \r\n line breaks are part of the expected text.
const QString kLoadQuestion =
    QStringLiteral("Load the default configuration for this model?\r\nYour current configuration will be lost.");
const QString kSaveQuestion = QStringLiteral(
    "Save current (offline) configuration as default configuration for this model?\r\nThis configuration will be "
    "loaded after (offline) model selection and restored when you press the \"Default Config.\" button.");

// A folder that can never be created or written, whoever runs the test: it would lie inside a regular file.
QString impossibleFolder(const FilesTestBench& bench, const QString& name) {
    // The blocker is a regular file, and the returned path goes one level below it, so creating or
    // writing that folder fails for any user.
    const QString blocker = bench.path(QStringLiteral("blocker-") + name);
    bench.writeFile(blocker, "not a folder");
    return blocker + QStringLiteral("/folder");
}

} // namespace

// One slot per behaviour of the default files. Each _data slot feeds rows to the test slot of the
// same name, which QFETCHes them.
class DefaultFilesTest : public QObject {
    Q_OBJECT

private slots:
    void firstSelectionCreatesTheFileFromFactoryValues();
    void createdFileTakesTheFactoryModeWithoutAQuestion();
    void savedDefaultIsShownOnTheNextSelection();
    void foldersThatCannotBeWritten_data();
    void foldersThatCannotBeWritten();
    void defaultFileBesideAReadOnlyProgramIsLoaded();
    void defaultConfigWhileConnectedLoadsThatFirmwaresFile();
    void defaultFileOfAnotherIdentityIsNotLoaded();
    void refusedDefaultFileAtTheFirstSelectionStillRefreshes();
    void declinedOrUnavailableDefaultConfigChangesNothing();
    void factoryConfigTakesThePasswordFromTheSettings_data();
    void factoryConfigTakesThePasswordFromTheSettings();
    void factoryConfigAsksBeforeLeavingAnotherConversionMode_data();
    void factoryConfigAsksBeforeLeavingAnotherConversionMode();
};

// With no default file anywhere, the first selection writes one from the factory values into the
// program folder and returns true.
void DefaultFilesTest::firstSelectionCreatesTheFileFromFactoryValues() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));

    // The number in the name is 000000 because select was given no firmware.
    const QString created = QDir(bench.programFolder).filePath(QStringLiteral("R410-A_000000_dft.ini"));
    QCOMPARE(bench.files->defaultFilePath(bench.state.DefaultConfigName), created);
    QVERIFY(QFile::exists(created));
    // While the program folder can be written, the user folder is never created.
    QVERIFY(!QFileInfo::exists(bench.userFolder));
    const QList<NamedValue> shown{
        {QStringLiteral("TotalKFactorEdit"), QStringLiteral("1")},
        {QStringLiteral("FlowrateUnitGroup"), QStringLiteral("2")},
        {QStringLiteral("DisplayBargraphGroup"), QStringLiteral("1")},
        {QStringLiteral("DisplayBargraphEdit"), QStringLiteral("1")},
        // Factory value 1, but an R410 file has no linearisation section, so the read default 0 follows.
        {QStringLiteral("FactorEdit1"), QStringLiteral("0")},
        {QStringLiteral("pickDate"), QStringLiteral("2015-08-11")},
        {QStringLiteral("OthersPasswordEdit"), QString()},
        {QStringLiteral("CommunicProtocolGroup"), QStringLiteral("1")},
    };
    // QVERIFY2 carries the control's name, so a failure says which row of shown differs.
    for (const NamedValue& v : shown)
        QVERIFY2(pageValue(*bench.values, v.name) == v.value, qPrintable(v.name));
    // problems() collects whatever the bench found amiss during the test, and printing it puts the
    // reason into the failure message.
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// Whatever mode the pages were in, the new file holds the factory mode: no question whose "No" could keep another.
void DefaultFilesTest::createdFileTakesTheFactoryModeWithoutAQuestion() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    // applyChangedConfiguration leaves the conversion group at index 0, which the next line
    // checks, so the load starts from a mode other than the factory value 1.
    applyChangedConfiguration(*bench.values);
    QCOMPARE(bench.values->optionIndex(Param::FlowmeterConversionGroup), 0);

    // No expectMessage is queued before this call, so any question would show up in problems();
    // none is asked, and the file and the pages both end in mode 1.
    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));
    const ProfileFile created = ProfileFile::load(bench.files->defaultFilePath(bench.state.DefaultConfigName));
    // -1 as the fallback keeps a missing UNITCONVERSION key from passing as 1.
    QCOMPARE(created.readInteger(QStringLiteral("FLOWMETER"), QStringLiteral("UNITCONVERSION"), -1), 1);
    QCOMPARE(bench.values->optionIndex(Param::FlowmeterConversionGroup), 1);
    QCOMPARE(bench.state.ConfirmedConversion, 1);
    // LoadingValues must be false again once the load is over.
    QVERIFY(!bench.state.LoadingValues);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void DefaultFilesTest::savedDefaultIsShownOnTheNextSelection() {
    FilesTestBench bench;
    // R412-A's default is saved and then compared with R410-A's, which shows that each model keeps
    // a file of its own.
    bench.select(QStringLiteral("R412-A"));
    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));
    bench.values->setText(Param::TotalKFactorEdit, QStringLiteral("555"));
    // The two expectations follow the order the handler uses: first the Yes/No question, then the
    // confirmation once the file is written.
    bench.dialogs.expectMessage(question(kSaveQuestion), DialogButton::Yes);
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Saved new default configuration for "
                                                                            "this model.")),
                                DialogButton::Ok);
    bench.files->SaveDefaultButtonClick();

    // Leaving offline mode keeps the values; another model shows its own defaults; re-entering shows the saved ones.
    bench.select(QStringLiteral("R410-A"));
    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));
    // R410-A's own default still holds the factory K-factor 1, not the 555 saved for R412-A.
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("1"));
    bench.select(QStringLiteral("R412-A"));
    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("555"));
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// The program folder is unwritable in both rows. userWritable decides whether the user folder can
// take the file, and createdIn names where the new file must appear; empty means nowhere.
void DefaultFilesTest::foldersThatCannotBeWritten_data() {
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<bool>("userWritable");
    QTest::addColumn<QString>("createdIn");

    QTest::newRow("program folder not writable: user folder") << false << true << "user";
    QTest::newRow("neither folder writable: factory values, not loaded") << false << false << "";
}

void DefaultFilesTest::foldersThatCannotBeWritten() {
    QFETCH(bool, programWritable);
    QFETCH(bool, userWritable);
    QFETCH(QString, createdIn);
    FilesTestBench bench;
    // The blockers get different names, p and u, so the two impossible folders never share a file.
    const QString program = programWritable ? bench.programFolder : impossibleFolder(bench, QStringLiteral("p"));
    const QString user = userWritable ? bench.userFolder : impossibleFolder(bench, QStringLiteral("u"));
    // A separate ConfigurationFiles is built over the bench's pages, state and dialogs, with
    // defaults located in the two folders chosen above. The settings path, version text and clock
    // come from the bench, and bench.files is not used here.
    ConfigurationFiles files(bench.pageControl.get(), bench.state, *bench.pages, bench.dialogs,
                             ConfigurationFiles::Environment{.defaults = DefaultFileLocation(program, user),
                                                             .settingsFilePath = bench.settingsFile,
                                                             .versionText = &FilesTestBench::versionText,
                                                             .now = &FilesTestBench::fixedNow});
    bench.select(QStringLiteral("R410-A"));
    // 4321 is set before the load so that the check below shows the factory value 1 replacing it
    // in both rows, even when no file could be written.
    bench.values->setText(Param::TotalKFactorEdit, QStringLiteral("4321"));
    const bool loaded = files.LoadDefaultFile(bench.state.DefaultConfigName);

    // The load reports success only when a file was actually created somewhere.
    QCOMPARE(loaded, !createdIn.isEmpty());
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("1"));
    const QString inUser = QDir(bench.userFolder).filePath(QStringLiteral("R410-A_000000_dft.ini"));
    QCOMPARE(QFile::exists(inUser), createdIn == QStringLiteral("user"));

    if (createdIn.isEmpty()) {
        // The operator hears of it from the buttons; model selection stays silent.
        QString reason;
        // The reason comes from the same atomic save on the same path, so the expected message
        // ends with exactly the text the handler appends.
        QVERIFY(!saveFileAtomically(files.defaultFilePath(bench.state.DefaultConfigName), "x", &reason));
        bench.dialogs.expectMessage(question(kLoadQuestion), DialogButton::Yes);
        bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Unable to load default configuration "
                                                                                "for this model.")),
                                    DialogButton::Ok);
        bench.dialogs.expectMessage(question(kSaveQuestion), DialogButton::Yes);
        bench.dialogs.expectMessage(
            FilesTestBench::plainMessage(QStringLiteral("Unable to save default configuration for this model.\r\n") +
                                         reason),
            DialogButton::Ok);
        // DeviceMode is set to 0, the value the offline rows of FileCommandsTest use, before the
        // two buttons are pressed.
        bench.state.DeviceMode = 0;
        // Each button first asks and is answered Yes; the load then reports it could not load, and
        // the save reports it could not save, with the reason.
        files.LoadDefaultButtonClick();
        files.SaveDefaultButtonClick();
    }
    // Even after a failed load or save, LoadingValues ends false.
    QVERIFY(!bench.state.LoadingValues);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// A default file placed beside an installed program is the one shown until the operator saves a default of their own,
// which goes to the user folder and is shown from then on.
void DefaultFilesTest::defaultFileBesideAReadOnlyProgramIsLoaded() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    const QString fileName = QStringLiteral("R410-A_000000_dft.ini");
    const QString beside = QDir(bench.programFolder).filePath(fileName);
    // configurationBytes builds file bytes for the currently selected model around the given
    // section, here a K-factor of 111.
    const QByteArray placed = bench.configurationBytes("[TOTAL]\r\nKFACTOR=111\r\n");
    bench.writeFile(beside, placed);
    // While program lives, the program folder refuses new files. locked() is false where the lock
    // has no effect, and then the test cannot tell the folders apart, so it is skipped.
    const FolderLock program(bench.programFolder);
    if (!program.locked())
        QSKIP("this system lets the test write into any folder");

    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("111"));
    bench.values->setText(Param::TotalKFactorEdit, QStringLiteral("222"));
    bench.dialogs.expectMessage(question(kSaveQuestion), DialogButton::Yes);
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Saved new default configuration for "
                                                                            "this model.")),
                                DialogButton::Ok);
    // The save cannot go beside the program, so it creates the file in the user folder.
    bench.files->SaveDefaultButtonClick();
    bench.values->setText(Param::TotalKFactorEdit, QStringLiteral("333"));
    // 333 is typed before this load so that the result 222 proves the user file was read in
    // preference to the one beside the program.
    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));

    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("222"));
    QVERIFY(QFile::exists(QDir(bench.userFolder).filePath(fileName)));
    // The placed file beside the program still holds its bytes unchanged.
    QCOMPARE(bench.readFile(beside), placed);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void DefaultFilesTest::defaultConfigWhileConnectedLoadsThatFirmwaresFile() {
    FilesTestBench bench;
    // The offline default (111) is written first, so the test shows that the connected selection
    // passes it over.
    bench.select(QStringLiteral("R410-A"));
    bench.writeFile(QDir(bench.programFolder).filePath(QStringLiteral("R410-A_000000_dft.ini")),
                    bench.configurationBytes("[TOTAL]\r\nKFACTOR=111\r\n"));
    // Connected with firmware 10203 and device 12345: the default name becomes
    // R410-A_010203_dft.ini, the firmware number padded to six digits, and that file holds 222.
    bench.select(QStringLiteral("R410-A"), 10203, 12345);
    bench.writeFile(QDir(bench.programFolder).filePath(QStringLiteral("R410-A_010203_dft.ini")),
                    bench.configurationBytes("[TOTAL]\r\nKFACTOR=222\r\n"));
    bench.dialogs.expectMessage(question(kLoadQuestion), DialogButton::Yes);
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Loaded default configuration for this "
                                                                            "model.")),
                                DialogButton::Ok);

    bench.files->LoadDefaultButtonClick();
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("222"));
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void DefaultFilesTest::defaultFileOfAnotherIdentityIsNotLoaded() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R412-A"));
    // The bytes are built while R412-A is selected, so they carry R412-A's identity even though
    // they are then written under R410-A's file name.
    const QByteArray otherModel = bench.configurationBytes("[TOTAL]\r\nKFACTOR=333\r\n");
    bench.select(QStringLiteral("R410-A"));
    bench.writeFile(QDir(bench.programFolder).filePath(QStringLiteral("R410-A_000000_dft.ini")), otherModel);
    bench.values->setText(Param::TotalKFactorEdit, QStringLiteral("4321"));
    bench.dialogs.expectMessage(question(kLoadQuestion), DialogButton::Yes);
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Unable to load default configuration for "
                                                                            "this model.")),
                                DialogButton::Ok);

    bench.files->LoadDefaultButtonClick();
    // The refused file leaves the typed 4321 in place; only the failure message is shown.
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("4321"));
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// The first selection of a run is the first refresh of the pages: a default file that puts nothing in must not leave
// the displays blank and the mass units open under "Auto volume".
void DefaultFilesTest::refusedDefaultFileAtTheFirstSelectionStillRefreshes() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    // The file carries the ID R412-A_000000 under R410-A's name, so LoadDefaultFile refuses it and
    // returns false.
    bench.writeFile(bench.files->defaultFilePath(bench.state.DefaultConfigName), "[MODEL]\r\nID=R412-A_000000\r\n");

    QVERIFY(!bench.files->LoadDefaultFile(bench.state.DefaultConfigName));
    // The refusal still updates the pages: the conversion group is at 1, the unit and tag labels
    // are filled in, and the three mass radio buttons are disabled. The label texts are exact,
    // including the trailing space after "L".
    QCOMPARE(bench.values->optionIndex(Param::FlowmeterConversionGroup), 1);
    QCOMPARE(bench.values->text(Param::TotalKFactorUnitLabel), QStringLiteral("pulses / L "));
    QCOMPARE(bench.values->text(Param::FlowrateKFactorUnitLabel), QStringLiteral("pulses / mL"));
    QCOMPARE(bench.values->text(Param::OthersTagLabel), QStringLiteral("0000000"));
    // QVERIFY2 prints the button name, so the message says which one was left enabled.
    for (const char* massButton : {"RadioButton8", "RadioButton24", "RadioButton37"})
        QVERIFY2(!bench.pages->control(QString::fromLatin1(massButton))->isEnabled(), massButton);
    QVERIFY(bench.pages->control(QStringLiteral("RadioButton2"))->isEnabled());
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void DefaultFilesTest::declinedOrUnavailableDefaultConfigChangesNothing() {
    FilesTestBench bench;
    // The edit is changed before any selection, so the first click runs with neither an instrument
    // nor an offline model; it has no expectation queued.
    bench.values->setText(Param::TotalKFactorEdit, QStringLiteral("4321"));
    // No instrument and no offline model: the button does nothing, not even ask.
    bench.files->LoadDefaultButtonClick();
    bench.select(QStringLiteral("R410-A"));
    // Answering No to either question leaves the typed value and writes no file into the program
    // folder.
    bench.dialogs.expectMessage(question(kLoadQuestion), DialogButton::No);
    bench.files->LoadDefaultButtonClick();
    bench.dialogs.expectMessage(question(kSaveQuestion), DialogButton::No);
    bench.files->SaveDefaultButtonClick();

    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("4321"));
    QVERIFY(QDir(bench.programFolder).entryList(QDir::Files).isEmpty());
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// settings holds the bytes of the settings file, and an empty value means no file is written at
// all. password is the value the edit must show after the factory configuration.
void DefaultFilesTest::factoryConfigTakesThePasswordFromTheSettings_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("password");

    QTest::newRow("no settings file") << QByteArray() << "7315";
    QTest::newRow("settings without the key") << QByteArray("[Modbus]\r\nPort=3\r\n") << "7315";
    // The section and key differ in case from the other rows and carry spaces around '=', and the
    // value is still read.
    QTest::newRow("site password") << QByteArray("[Modbus]\r\nPort=3\r\n[factory]\r\npassword = 4242\r\n") << "4242";
    // A value the password edit could not hold, or the instrument could not take, leaves the built-in one.
    QTest::newRow("too long") << QByteArray("[Factory]\r\nPassword=abcdefgh\r\n") << "7315";
    QTest::newRow("five digits") << QByteArray("[Factory]\r\nPassword=12345\r\n") << "7315";
    QTest::newRow("not digits") << QByteArray("[Factory]\r\nPassword=12a4\r\n") << "7315";
    QTest::newRow("empty") << QByteArray("[Factory]\r\nPassword=\r\n") << "7315";
    QTest::newRow("short") << QByteArray("[Factory]\r\nPassword=42\r\n") << "42";
}

void DefaultFilesTest::factoryConfigTakesThePasswordFromTheSettings() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, password);
    FilesTestBench bench;
    if (!settings.isEmpty())
        bench.writeFile(bench.settingsFile, settings);
    // Connected with firmware 10203 and device 12345. Every identity edit is set to "old" first,
    // so the test can see which ones the factory configuration clears and which one it replaces.
    bench.select(QStringLiteral("R410-A"), 10203, 12345);
    for (const char* name : {"OthersModelEdit", "OthersVersionEdit", "OthersSerialEdit", "OthersPasswordEdit"})
        bench.values->setText(ParameterKey::fromName(QString::fromLatin1(name)), QStringLiteral("old"));

    bench.files->FactoryConfigButtonClick();
    QCOMPARE(bench.values->text(Param::OthersPasswordEdit), password);
    for (const char* name : {"OthersModelEdit", "OthersVersionEdit", "OthersSerialEdit"})
        QVERIFY2(bench.values->text(ParameterKey::fromName(QString::fromLatin1(name))).isEmpty(), name);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void DefaultFilesTest::factoryConfigAsksBeforeLeavingAnotherConversionMode_data() {
    // The answer is kept as an int in the table and cast back to DialogButton when it is queued.
    // mode is the conversion index expected after that answer.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("mode");

    QTest::newRow("Yes: Auto volume") << int(DialogButton::Yes) << 1;
    QTest::newRow("No: Hand stays") << int(DialogButton::No) << 0;
}

void DefaultFilesTest::factoryConfigAsksBeforeLeavingAnotherConversionMode() {
    QFETCH(int, answer);
    QFETCH(int, mode);
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    // The pages start at conversion 0, as the default-file test checks, so the factory
    // configuration has to ask before it switches to 1.
    applyChangedConfiguration(*bench.values);
    bench.dialogs.expectMessage(FilesTestBench::conversionQuestion(), DialogButton(answer));

    bench.files->FactoryConfigButtonClick();
    // Yes moves both the group and ConfirmedConversion to 1, and No keeps both at 0. The K-factor
    // and the keylock take their factory values after either answer.
    QCOMPARE(bench.values->optionIndex(Param::FlowmeterConversionGroup), mode);
    QCOMPARE(bench.state.ConfirmedConversion, mode);
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("1"));
    QCOMPARE(bench.values->optionIndex(Param::OthersKeylockGroup), 1);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

QTEST_MAIN(DefaultFilesTest)
#include "DefaultFilesTest.moc"
