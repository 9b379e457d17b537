/*
 * Tests the commands that load, save and export configuration files, and the save/export dialog
 * TSaveExportForm that "Save Config." opens. Load tests build a complete file, change it, answer
 * the open dialog with its path and check the pages and the message shown. Save tests either call
 * SaveConfigButtonClick directly or open the form, pick a choice, press Button1 and read the
 * written file back. As in the default-file tests, file dialogs and messages are queued on
 * bench.dialogs before the action, in order, and bench.problems() must be empty at the end.
 * Several tests cover saves that fail or must not replace what stands at the target.
 */
#include "AtomicFileSave.h"
#include "FilesTestBench.h"
#include "FolderLock.h"
#include "NonRegularFiles.h"
#include "PageValues.h"
#include "SaveExportForm.h"
#include "TypeText.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// The open dialog that LoadConfigButtonClick raises. The filter is pairs of description and
// pattern, separated by '|'.
FileDialogRequest openRequest() {
    return FileDialogRequest{.kind = FileDialogKind::Open,
                             .title = QStringLiteral("Load Unit Values from file..."),
                             .filter = QStringLiteral("Configuration (*.qcf)|*.qcf|All files (*.*)|*.*"),
                             .defaultExtension = QStringLiteral("qcf"),
                             .initialName = QStringLiteral("*.qcf")};
}

// A save dialog that asks before overwriting. The title stays the same, while the extension,
// filter and initial name differ with each save or export choice.
FileDialogRequest saveRequest(const QString& extension, const QString& filter, const QString& initialName) {
    return FileDialogRequest{.kind = FileDialogKind::Save,
                             .title = QStringLiteral("Save Unit Values to file..."),
                             .filter = filter,
                             .defaultExtension = extension,
                             .initialName = initialName,
                             .confirmOverwrite = true};
}

// "Save Config." with its first choice, a configuration file; target is the file the operator chooses.
void expectConfigurationSaveAs(FilesTestBench& bench, const QString& target) {
    // SaveConfigButtonClick offers this filter and an empty initial name, unlike the form's .qcf
    // choice, which offers a longer filter label and "*.qcf" or a serial-based name.
    bench.dialogs.expectFileDialog(saveRequest(QStringLiteral("qcf"),
                                               QStringLiteral("Configuration (*.qcf)|*.qcf|All files (*.*)|*.*"),
                                               QString()),
                                   FileDialogAnswer{.accepted = true, .path = target});
}

// An accepted dialog with the given path; a default-built FileDialogAnswer{} stands for a
// cancelled dialog instead.
FileDialogAnswer chosen(const QString& path) {
    return FileDialogAnswer{.accepted = true, .path = path};
}

// Opens the save/export dialog the way "Save Config." does and returns the new instance.
TSaveExportForm* openSaveExportForm(FilesTestBench& bench) {
    // Earlier forms may still be children of the page control, as in
    // choiceEnablesCompanyAndLocation, so the new one is the child that was not in the list
    // before. The function returns nullptr if no form was added.
    const QList<TSaveExportForm*> before = bench.pageControl->findChildren<TSaveExportForm*>();
    bench.files->SaveConfigButtonNewClick();
    for (TSaveExportForm* form : bench.pageControl->findChildren<TSaveExportForm*>())
        if (!before.contains(form))
            return form;
    return nullptr;
}

// A configuration file of the selected model with every key, from its default configuration (the factory values),
// with kFactor as the total K-factor.
QByteArray completeFile(FilesTestBench& bench, const QString& kFactor) {
    // Returns empty bytes when the default cannot be loaded or the file cannot be written, so the
    // callers' later contains checks fail instead of working on partial data.
    const QString name = bench.state.DefaultConfigName;
    if (!bench.files->LoadDefaultFile(name))
        return {};
    bench.values->setText(Param::TotalKFactorEdit, kFactor);
    const QString path = bench.path(QStringLiteral("complete.qcf"));
    return bench.files->WriteParameterFile(path, name, QStringLiteral("="), false) ? bench.readFile(path)
                                                                                   : QByteArray();
}

// The key line of key set to value, in the fixed-width layout of the written files.
QByteArray keyLine(const char* key, const char* value) {
    // The key is padded with spaces to 15 characters before '='. For example, keyLine("ID",
    // "R410-A_000000") gives "ID", 13 spaces, then "=R410-A_000000\r\n", which matches lines such
    // as "UNIT           =1" in written files.
    return QByteArray(key).leftJustified(15, ' ') + '=' + value + "\r\n";
}

// Lets the closed dialog go; true when it is gone.
bool freed(const QPointer<TSaveExportForm>& form) {
    // Objects removed with deleteLater are destroyed only when their DeferredDelete events are
    // delivered, and the QPointer becomes null once that has happened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
}

} // namespace

// One slot per command behaviour, and each _data slot supplies the rows of its like-named test.
class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void loadConfigReportsTheOutcome_data();
    void loadConfigReportsTheOutcome();
    void loadConfigNamesTheKeysItDidNotTakeAsTheyStood();
    void saveChoicesSetTheDialogAndTheSeparator_data();
    void saveChoicesSetTheDialogAndTheSeparator();
    void choiceEnablesCompanyAndLocation();
    void dialogAloneHandsOutTheChoice();
    void cancelledSaveWritesNothing();
    void exportedCompanyStaysForLaterFiles();
    void failedSaveKeepsTheOldFileAndSaysWhy();
    void saveLeavesAFifoOrADeviceAsItIs_data();
    void saveLeavesAFifoOrADeviceAsItIs();
    void failedFlushKeepsTheOldFileAndSaysWhy();
    void chosenFileInALockedFolderIsWrittenInPlace();
    void pendingEditIsCheckedBeforeSaving_data();
    void pendingEditIsCheckedBeforeSaving();
    void companyAndLocationRefuseCharactersTheFilesCannotHold();
};

void FileCommandsTest::loadConfigReportsTheOutcome_data() {
    // identity replaces the file's ID line, and an empty value cancels the dialog. message is what
    // the load must report, empty for none, and kFactor is the edit text expected afterwards.
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kFactor");

    QTest::newRow("file of this model") << QByteArray("ID=R410-A_000000") << "Loaded configuration."
                                        << "77";
    // Same model but firmware 010203 while the pages are offline (000000): the file is refused and
    // 4321 stays.
    QTest::newRow("file of another firmware")
        << QByteArray("ID=R410-A_010203") << "Selected file is not valid for this model."
        << "4321";
    // A text export puts a tab between the padded key and the value, and such a file is refused as
    // not valid for this model.
    QTest::newRow("text export") << QByteArray("ID             \tR410-A_000000")
                                 << "Selected file is not valid for this model."
                                 << "4321";
    QTest::newRow("cancelled dialog") << QByteArray() << QString() << "4321";
}

void FileCommandsTest::loadConfigReportsTheOutcome() {
    QFETCH(QByteArray, identity);
    QFETCH(QString, message);
    QFETCH(QString, kFactor);
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    // The file is written with a K-factor of 77, and the edit is then reset to 4321, so a taken
    // file shows 77 and a refused one leaves 4321.
    QByteArray bytes = completeFile(bench, QStringLiteral("77"));
    QVERIFY(bytes.contains(keyLine("KFACTOR", "77")));
    // The replaced line loses its \r\n, so identity is followed by one. In the cancelled row, the
    // ID line becomes blank, but the file is never read.
    bytes.replace(keyLine("ID", "R410-A_000000"), identity + "\r\n");
    bench.values->setText(Param::TotalKFactorEdit, QStringLiteral("4321"));
    const QString path = bench.path(QStringLiteral("chosen.qcf"));
    bench.writeFile(path, bytes);
    bench.dialogs.expectFileDialog(openRequest(), identity.isEmpty() ? FileDialogAnswer{} : chosen(path));
    if (!message.isEmpty())
        bench.dialogs.expectMessage(FilesTestBench::plainMessage(message), DialogButton::Ok);

    bench.files->LoadConfigButtonClick();
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), kFactor);
    QVERIFY(!bench.state.LoadingValues);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// A damaged file still loads, as before, but one warning names every key that is missing or did not go in as it stood.
void FileCommandsTest::loadConfigNamesTheKeysItDidNotTakeAsTheyStood() {
    FilesTestBench bench;
    // R412-A is used because its files carry a LINEARISATION section, which R410 files lack.
    bench.select(QStringLiteral("R412-A"));
    QByteArray bytes = completeFile(bench, QStringLiteral("1"));
    // Each FACT1..3 line is first checked to be present with its factory value 1 and then removed
    // whole, so the loader finds the keys missing.
    for (const char* row : {"1", "2", "3"})
        QVERIFY(bytes.contains(keyLine((QByteArray("FACT") + row).constData(), "1")));
    for (const char* row : {"1", "2", "3"})
        bytes.replace(keyLine((QByteArray("FACT") + row).constData(), "1"), "");
    // Each change swaps a factory line for a value that is negative, a float, hexadecimal or out
    // of range, which together give every outcome the warning can report.
    const struct {
        const char* key;
        const char* before;
        const char* after;
    } changes[] = {{"PULSES", "10", "-5"},
                   {"FREQ5", "0", "1e20"},
                   {"ADDRESS", "1", "0x1F"},
                   {"TAG", "0", "4294967296"},
                   {"FACT9", "1", "12345678"}};
    for (const auto& change : changes) {
        // Checking the line first makes sure the factory value is as assumed, since otherwise
        // replace would change nothing and the test would say nothing about it.
        QVERIFY2(bytes.contains(keyLine(change.key, change.before)), change.key);
        bytes.replace(keyLine(change.key, change.before), keyLine(change.key, change.after));
    }
    const QString path = bench.path(QStringLiteral("damaged.qcf"));
    bench.writeFile(path, bytes);
    bench.dialogs.expectFileDialog(openRequest(), chosen(path));
    // The expected text lists the keys grouped by section: FLOWRATE, LINEARISATION, COMMUNICATION,
    // OTHERS. That order differs from the order in changes[], so the order comes from the loader.
    // PULSES -5 and TAG 4294967296 become 0, FACT9 12345678 becomes 9999999, FREQ5 1e20 becomes 0,
    // and ADDRESS 0x1F stays as typed.
    bench.dialogs.expectMessage(
        MessageRequest{.text = QStringLiteral("Loaded configuration.\r\n\r\n"
                                              "Missing from the file, set to their default values:\r\n"
                                              "[LINEARISATION] FACT1, FACT2, FACT3\r\n\r\n"
                                              "Values the pages do not accept:\r\n"
                                              "[FLOWRATE] PULSES=-5 (outside 0..255): now 0\r\n"
                                              "[LINEARISATION] FREQ5=1e20 (not a number): now 0\r\n"
                                              "[LINEARISATION] FACT9=12345678 (outside 0..9999999): now 9999999\r\n"
                                              "[COMMUNICATION] ADDRESS=0x1F (not a number): kept, the device cannot "
                                              "take it\r\n"
                                              "[OTHERS] TAG=4294967296 (outside 0..9999999): now 0"),
                       .caption = FilesTestBench::plainCaption(),
                       .icon = DialogIcon::Warning,
                       .buttons = DialogButton::Ok},
        DialogButton::Ok);

    bench.files->LoadConfigButtonClick();
    const struct {
        const char* control;
        const char* value;
    } loaded[] = {{"FactorEdit1", "0"},    {"FactorEdit4", "1"},       {"FlowratePulsesEdit", "0"},
                  {"FrequencyEdit5", "0"}, {"FactorEdit9", "9999999"}, {"CommunicAddressEdit", "0x1F"},
                  {"OthersTagEdit", "0"}};
    for (const auto& value : loaded)
        QCOMPARE(bench.values->text(ParameterKey::fromName(QString::fromLatin1(value.control))),
                 QString::fromLatin1(value.value));
    // The label for row 9 follows the clamped value: 9999999 shows as 9.999999.
    QCOMPARE(bench.values->text(Param::MFactorLabel9), QStringLiteral("9.999999"));
    QVERIFY(!bench.state.LoadingValues);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void FileCommandsTest::saveChoicesSetTheDialogAndTheSeparator_data() {
    // Each row gives the radio button to click, the device mode, the save dialog it must lead to,
    // the separator expected in the key lines, and the company expected in the header. A device
    // mode of 0 stands for offline.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<qint32>("deviceMode");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("initialName");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("company");

    const QString qcf = QStringLiteral("Rurodar Configuration (*.qcf)|*.qcf|Any file (*.*)|*.*");
    const QString txt = QStringLiteral("Text files (*.txt)|*.txt|Any file (*.*)|*.*");
    const QString csv = QStringLiteral("Comma separated (*.csv)|*.csv|Any file (*.*)|*.*");
    // Offline rows get "*." plus the extension as the initial name. Connected rows get "s-n" with
    // the serial padded to seven digits, so 12345 gives s-n0012345.
    QTest::newRow("offline .qcf") << "rbSaveQCF" << 0 << "qcf" << qcf << "*.qcf"
                                  << "="
                                  << "";
    QTest::newRow("offline .txt") << "rbExportTXT" << 0 << "txt" << txt << "*.txt"
                                  << "\t"
                                  << "Acme";
    QTest::newRow("offline .csv") << "rbExportCSV" << 0 << "csv" << csv << "*.csv"
                                  << ";"
                                  << "Acme";
    QTest::newRow("connected .qcf") << "rbSaveQCF" << 12345 << "qcf" << qcf << "s-n0012345"
                                    << "="
                                    << "";
    QTest::newRow("connected .txt") << "rbExportTXT" << 12345 << "txt" << txt << "s-n0012345"
                                    << "\t"
                                    << "Acme";
    QTest::newRow("connected .csv") << "rbExportCSV" << 12345 << "csv" << csv << "s-n0012345"
                                    << ";"
                                    << "Acme";
}

void FileCommandsTest::saveChoicesSetTheDialogAndTheSeparator() {
    QFETCH(QString, choice);
    QFETCH(qint32, deviceMode);
    QFETCH(QString, extension);
    QFETCH(QString, filter);
    QFETCH(QString, initialName);
    QFETCH(QString, separator);
    QFETCH(QString, company);
    FilesTestBench bench;
    // Connected rows also pass firmware 10203, and offline rows pass 0.
    bench.select(QStringLiteral("R410-A"), deviceMode > 0 ? 10203 : 0, deviceMode);
    const QString path = bench.path(QStringLiteral("saved.") + extension);
    bench.dialogs.expectFileDialog(saveRequest(extension, filter, initialName), chosen(path));
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Saved configuration.")), DialogButton::Ok);

    QPointer<TSaveExportForm> form = openSaveExportForm(bench);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Save or export configuration"));
    // The choice names the radio button's objectName, so findChild finds that button in the form.
    form->findChild<QRadioButton*>(choice)->click();
    form->tfCompany->setText(QStringLiteral("Acme"));
    form->tfLocation->setText(QStringLiteral("Pump house 3"));
    // Button1 triggers the queued file dialog and message, and the file is written before click()
    // returns.
    form->Button1->click();

    const QByteArray bytes = bench.readFile(path);
    // The "Company name: " header is present in all three formats, with an empty name for .qcf.
    QVERIFY(bytes.startsWith("Company name: " + company.toLatin1() + "\r\n"));
    QVERIFY(bytes.contains("\r\nUNIT           " + separator.toLatin1() + "1\r\n"));
    // The SERIALNO line carries the device mode, which is 0 in offline rows.
    QVERIFY(bytes.contains("\r\nSERIALNO       " + separator.toLatin1() + QByteArray::number(deviceMode) + "\r\n"));
    // After the save, the form must have deleted itself once the deferred deletions are processed.
    QVERIFY(freed(form));
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void FileCommandsTest::choiceEnablesCompanyAndLocation() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    TSaveExportForm* first = openSaveExportForm(bench);
    // Two forms are opened to show that each command gets a new instance; the second starts on
    // .qcf with its edits disabled.
    TSaveExportForm* second = openSaveExportForm(bench);
    QVERIFY(first && second && first != second);

    QVERIFY(second->rbSaveQCF->isChecked());
    const struct {
        QRadioButton* button;
        bool editsEnabled;
    } steps[] = {{second->rbExportTXT, true}, {second->rbSaveQCF, false}, {second->rbExportCSV, true}};
    QVERIFY(!second->tfCompany->isEnabled());
    for (const auto& step : steps) {
        step.button->click();
        QCOMPARE(second->tfCompany->isEnabled(), step.editsEnabled);
        QCOMPARE(second->tfLocation->isEnabled(), step.editsEnabled);
    }
    QVERIFY(!second->rbExportPrint->isEnabled());
    // The print choice is disabled, so clicking it leaves CSV checked.
    second->rbExportPrint->click();
    QVERIFY(!second->rbExportPrint->isChecked());
    QVERIFY(second->rbExportCSV->isChecked());
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// The dialog with nothing behind it: "Save configuration" hands out what the controls show, and a configuration file
// takes no company or location from edits filled in while an export was chosen.
void FileCommandsTest::dialogAloneHandsOutTheChoice() {
    // A form with no parent and no bench. QPointer follows its self-deletion, and the lambda
    // collects each emitted choice, with this as the connection's context.
    QPointer<TSaveExportForm> form = new TSaveExportForm(nullptr);
    QList<SaveExportChoice> choices;
    connect(form, &TSaveExportForm::chosen, this, [&choices](const SaveExportChoice& choice) { choices << choice; });
    form->show();
    form->rbExportCSV->click();
    form->tfCompany->setText(QStringLiteral("Acme"));
    form->tfLocation->setText(QStringLiteral("Pump house 3"));
    // The edits are filled while CSV is chosen, and the choice then goes back to .qcf, which must
    // hand out no company or location.
    form->rbSaveQCF->click();
    form->Button1->click();

    // The form emits its choice exactly once, with the .qcf extension and filter and exporting
    // false.
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices[0].extension, QStringLiteral("qcf"));
    QCOMPARE(choices[0].filter, QStringLiteral("Rurodar Configuration (*.qcf)|*.qcf|Any file (*.*)|*.*"));
    QVERIFY(!choices[0].exporting);
    QVERIFY(choices[0].companyName.isEmpty() && choices[0].deviceLocation.isEmpty());
    QVERIFY(freed(form));
}

void FileCommandsTest::cancelledSaveWritesNothing() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    // FileDialogAnswer{} cancels the dialog, so no message is queued and nothing may be written.
    bench.dialogs.expectFileDialog(saveRequest(QStringLiteral("csv"),
                                               QStringLiteral("Comma separated (*.csv)|*.csv|Any file (*.*)|*.*"),
                                               QStringLiteral("*.csv")),
                                   FileDialogAnswer{});

    QPointer<TSaveExportForm> form = openSaveExportForm(bench);
    form->rbExportCSV->click();
    form->tfCompany->setText(QStringLiteral("Acme"));
    form->Button1->click();
    QVERIFY(freed(form));
    // No .csv file exists anywhere in the bench folder after the cancel.
    QVERIFY(QDir(bench.dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty());
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void FileCommandsTest::exportedCompanyStaysForLaterFiles() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    const QString exported = bench.path(QStringLiteral("export.txt"));
    const QString saved = bench.path(QStringLiteral("later.qcf"));
    // Two saves follow each other: a text export, then a .qcf. Each one shows its own file dialog
    // and its own "Saved configuration." message.
    bench.dialogs.expectFileDialog(saveRequest(QStringLiteral("txt"),
                                               QStringLiteral("Text files (*.txt)|*.txt|Any file (*.*)|*.*"),
                                               QStringLiteral("*.txt")),
                                   chosen(exported));
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Saved configuration.")), DialogButton::Ok);
    bench.dialogs.expectFileDialog(saveRequest(QStringLiteral("qcf"),
                                               QStringLiteral("Rurodar Configuration (*.qcf)|*.qcf|Any file (*.*)|*.*"),
                                               QStringLiteral("*.qcf")),
                                   chosen(saved));
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Saved configuration.")), DialogButton::Ok);

    TSaveExportForm* form = openSaveExportForm(bench);
    form->rbExportTXT->click();
    form->tfCompany->setText(QStringLiteral("Acme Flow Ltd."));
    form->tfLocation->setText(QStringLiteral("Pump house 3"));
    form->Button1->click();
    // The second form opens on its default .qcf choice with an empty company edit, yet the company
    // typed for the export is kept in state.CompanyName.
    form = openSaveExportForm(bench);
    QVERIFY(form->tfCompany->text().isEmpty());
    form->Button1->click();

    QCOMPARE(bench.state.CompanyName, QStringLiteral("Acme Flow Ltd."));
    const QByteArray header = "Company name: Acme Flow Ltd.\r\nDevice location: Pump house 3\r\n";
    QVERIFY(bench.readFile(exported).startsWith(header));
    // The later .qcf file still starts with the company and location from the export, and it uses
    // '=' as its separator.
    QVERIFY(bench.readFile(saved).startsWith(header));
    QVERIFY(bench.readFile(saved).contains("\r\nUNIT           =1\r\n"));
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void FileCommandsTest::failedSaveKeepsTheOldFileAndSaysWhy() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    // A folder where the file should be: nothing can replace it, and it stays as it was.
    const QString target = bench.path(QStringLiteral("taken.qcf"));
    // mkpath makes target itself a directory, with a folder inside it, so the path is taken by
    // something that is not a regular file.
    QDir().mkpath(target + QStringLiteral("/inside"));
    QString reason;
    // The reason from a direct atomic save on the same path builds the expected message text.
    QVERIFY(!saveFileAtomically(target, "x", &reason));
    expectConfigurationSaveAs(bench, target);
    bench.dialogs.expectMessage(
        FilesTestBench::plainMessage(QStringLiteral("Unable to save configuration.\r\n") + reason), DialogButton::Ok);

    bench.files->SaveConfigButtonClick();
    // The directory and its contents are still there after the failed save.
    QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void FileCommandsTest::saveLeavesAFifoOrADeviceAsItIs_data() {
    // device picks a character device instead of a FIFO, and kind is the phrase the message must
    // use for it.
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << false << QStringLiteral("a FIFO (named pipe)");
    QTest::newRow("character device") << true << QStringLiteral("a character device");
}

// A save would put a regular file in place of the FIFO (cutting off its reader) or of the device node.
void FileCommandsTest::saveLeavesAFifoOrADeviceAsItIs() {
    QFETCH(bool, device);
    QFETCH(QString, kind);
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    QString target = bench.path(QStringLiteral("pipe.qcf"));
    // harmlessCharacterDevice returns an empty path when no device node can be made here, and the
    // test is then skipped. makeFifo must succeed.
    if (device)
        target = harmlessCharacterDevice(bench.dir.path());
    else
        QVERIFY(makeFifo(target));
    if (target.isEmpty())
        QSKIP("no character device can be made here without risk to the system's own");
    // The file type bits are recorded before the save and compared after it, which shows the node
    // was not replaced by a regular file.
    const mode_t type = fileType(target);
    expectConfigurationSaveAs(bench, target);
    bench.dialogs.expectMessage(
        FilesTestBench::plainMessage(QStringLiteral("Unable to save configuration.\r\nNot a regular file but %1: a "
                                                    "save replaces regular files only")
                                         .arg(kind)),
        DialogButton::Ok);

    bench.files->SaveConfigButtonClick();
    QCOMPARE(fileType(target), type);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// The disk takes the write but refuses to flush it, as a failing disk does with EIO.
void FileCommandsTest::failedFlushKeepsTheOldFileAndSaysWhy() {
    // The bench is given a flush hook that fails every call with EIO, so the bytes are written but
    // can never reach the disk.
    FilesTestBench bench(StorageFlush{.flushData = [](int) {
        errno = EIO;
        return -1;
    }});
    bench.select(QStringLiteral("R410-A"));
    const QString target = bench.path(QStringLiteral("kept.qcf"));
    bench.writeFile(target, "old contents\r\n");
    expectConfigurationSaveAs(bench, target);
    // The expected message ends with strerror(EIO) in the local 8-bit encoding, the same text the
    // handler shows.
    bench.dialogs.expectMessage(
        FilesTestBench::plainMessage(QStringLiteral("Unable to save configuration.\r\nThe data could not be flushed "
                                                    "to the disk: ") +
                                     QString::fromLocal8Bit(strerror(EIO))),
        DialogButton::Ok);

    bench.files->SaveConfigButtonClick();
    // The old contents remain, and no other file whose name starts with "kept" is left beside it.
    QCOMPARE(bench.readFile(target), QByteArray("old contents\r\n"));
    QCOMPARE(QDir(bench.dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files),
             QStringList{QStringLiteral("kept.qcf")});
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// The operator may write the file but not add one beside it: the file is overwritten where it stands; a default file
// in such a folder is not.
void FileCommandsTest::chosenFileInALockedFolderIsWrittenInPlace() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    const QString folder = bench.path(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("chosen.qcf"));
    bench.writeFile(target, "old contents\r\n");
    // While lock lives, no new file can be made in the folder, but the existing chosen.qcf can
    // still be written. The test is skipped where the lock has no effect.
    const FolderLock lock(folder);
    if (!lock.locked())
        QSKIP("this system lets the test write into any folder");
    // An atomic save needs a new file beside the target, so it fails here; the command must manage
    // anyway.
    QVERIFY(!saveFileAtomically(target, "x"));
    expectConfigurationSaveAs(bench, target);
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Saved configuration.")), DialogButton::Ok);

    bench.files->SaveConfigButtonClick();
    const QByteArray written = bench.readFile(target);
    // The file was rewritten in place with a full configuration, header and MODEL section.
    QVERIFY2(written.startsWith("Company name: ") && written.contains("\r\n[MODEL]\r\nID             =R410-A"),
             written.constData());
    // The folder still holds only the chosen file.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("chosen.qcf")});
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// The operator types into an edit and goes on straight to the save/export dialog: another window, so the edit's
// leave check has not run. The save runs it first, and the file holds only values the check accepts.
void FileCommandsTest::pendingEditIsCheckedBeforeSaving_data() {
    // edit names the control, typed is what goes into it without leaving, and checked is what the
    // leave check turns it into. section and key locate the value in the file, and asDefault saves
    // through the default button instead of the form.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("asDefault");
    // The four rows trace the check: 300 pulses becomes 255, an empty K-factor becomes 1, an empty
    // frequency becomes 0, and a pulse width of 0 becomes 1.
    QTest::newRow("pulses above 255") << "FlowratePulsesEdit"
                                      << "300"
                                      << "255"
                                      << "FLOWRATE"
                                      << "PULSES" << false;
    QTest::newRow("empty K-factor") << "TotalKFactorEdit"
                                    << ""
                                    << "1"
                                    << "TOTAL"
                                    << "KFACTOR" << false;
    QTest::newRow("empty linearisation frequency") << "FrequencyEdit3"
                                                   << ""
                                                   << "0"
                                                   << "LINEARISATION"
                                                   << "FREQ3" << false;
    QTest::newRow("pulse width 0 saved as default") << "PulseWidthEdit"
                                                    << "0"
                                                    << "1"
                                                    << "PULSE"
                                                    << "WIDTH" << true;
}

void FileCommandsTest::pendingEditIsCheckedBeforeSaving() {
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, checked);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, asDefault);
    FilesTestBench bench;
    bench.select(QStringLiteral("R412-A"));
    auto* target = qobject_cast<QLineEdit*>(bench.pages->control(edit));
    QVERIFY(target);
    // The comparison makes sure focus really landed on the edit, since the test depends on that
    // edit holding focus when the save starts.
    target->setFocus();
    QCOMPARE(bench.pageControl->focusWidget(), target);
    // setText changes the edit without taking focus away from it, so its check has not yet run.
    target->setText(typed);

    // The default row reads the model's default file, while the other rows save to pending.qcf
    // through the form.
    QString path = bench.files->defaultFilePath(bench.state.DefaultConfigName);
    if (asDefault) {
        bench.dialogs.expectMessage(
            MessageRequest{.text = QStringLiteral("Save current (offline) configuration as default configuration for "
                                                  "this model?\r\nThis configuration will be loaded after (offline) "
                                                  "model selection and restored when you press the \"Default "
                                                  "Config.\" button."),
                           .caption = QStringLiteral("Default configuration"),
                           .icon = DialogIcon::Question,
                           .buttons = DialogButton::Yes | DialogButton::No},
            DialogButton::Yes);
        bench.dialogs.expectMessage(
            FilesTestBench::plainMessage(QStringLiteral("Saved new default configuration for this model.")),
            DialogButton::Ok);
        bench.files->SaveDefaultButtonClick();
    } else {
        path = bench.path(QStringLiteral("pending.qcf"));
        bench.dialogs.expectFileDialog(saveRequest(QStringLiteral("qcf"),
                                                   QStringLiteral("Rurodar Configuration (*.qcf)|*.qcf|Any file "
                                                                  "(*.*)|*.*"),
                                                   QStringLiteral("*.qcf")),
                                       chosen(path));
        bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Saved configuration.")),
                                    DialogButton::Ok);
        // The form is confirmed on its default .qcf choice, which offline offers "*.qcf" as the
        // initial name.
        openSaveExportForm(bench)->Button1->click();
    }

    // Both the edit and the written file hold the checked value. The "missing" fallback makes an
    // absent key fail the comparison.
    QCOMPARE(target->text(), checked);
    QCOMPARE(ProfileFile::fromBytes(bench.readFile(path)).readString(section, key, QStringLiteral("missing")), checked);
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

// Files are 8-bit: what they cannot hold is refused in the dialog's edits, not replaced in the written file.
void FileCommandsTest::companyAndLocationRefuseCharactersTheFilesCannotHold() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"));
    const QString path = bench.path(QStringLiteral("export.csv"));
    bench.dialogs.expectFileDialog(saveRequest(QStringLiteral("csv"),
                                               QStringLiteral("Comma separated (*.csv)|*.csv|Any file (*.*)|*.*"),
                                               QStringLiteral("*.csv")),
                                   chosen(path));
    bench.dialogs.expectMessage(FilesTestBench::plainMessage(QStringLiteral("Saved configuration.")), DialogButton::Ok);

    TSaveExportForm* form = openSaveExportForm(bench);
    form->rbExportCSV->click();
    // typeText enters each character in turn, and those outside Latin-1 are dropped, so the edit
    // keeps "ód Müller " with its trailing space.
    typeText(form->tfCompany, QStringLiteral("Łódź Müller €"));
    // The first pasted text contains characters outside Latin-1 and is refused whole, leaving the
    // location empty. The second, all Latin-1, is taken as it is.
    QApplication::clipboard()->setText(QStringLiteral("Hala 3 – Łódź"));
    form->tfLocation->paste();
    QApplication::clipboard()->setText(QStringLiteral("Halle 3 Süd"));
    form->tfLocation->paste();
    QCOMPARE(form->tfCompany->text(), QStringLiteral("ód Müller "));
    QCOMPARE(form->tfLocation->text(), QStringLiteral("Halle 3 Süd"));
    form->Button1->click();

    // The file is read back as Latin-1, and the accented letters come out as they were typed, not
    // replaced.
    QVERIFY(QString::fromLatin1(bench.readFile(path))
                .startsWith(QStringLiteral("Company name: ód Müller \r\nDevice location: Halle 3 Süd\r\n")));
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
