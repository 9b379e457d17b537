/*
 * Checks that the parameter pages mirror the ParameterValues store after file reads, factory
 * values, a snapshot put back, operator edits and the unit-type question. Each test builds its own
 * FilesTestBench and makes changes through the store, the file reader or the page widgets. It then
 * calls CHECK_PAGES, which asks pagesDifferFromStore for any page that disagrees with the store,
 * and checkNoProblems, which fails on anything the bench recorded. The snapshot test reuses the
 * file rows: it first loads each file through load, then changes the store and restores it. The
 * last test requires that a name of the wrong kind, or an unknown name, throws UnknownParameter.
 */
#include "FilesTestBench.h"
#include "ModelCatalogue.h"
#include "OptionGroup.h"
#include "PageValues.h"
#include "ParameterCatalogue.h"
#include "ParameterFiles.h"
#include "ParameterRules.h"
#include "ParameterSnapshot.h"
#include "ParameterValues.h"
#include "TypeText.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QtTest>

// The configuration has one home, ParameterValues; the parameter pages only show it. After every kind of change
// (a file, the defaults, the factory values, a configuration put back, the operator's edits, the unit-type question
// answered either way) the pages show exactly what the store holds. The device read is checked the same way on the
// real window (tests/app/WindowDeviceTest).
class StoreContractTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a model, the file bytes, whether they are read as a default file, and the
    // "name=index" option indexes that must hold afterwards; an empty list leaves only the page
    // check.
    void filesShowInThePages_data();
    void filesShowInThePages();
    void aSnapshotPutsTheConfigurationBackAfterAnother_data();
    void aSnapshotPutsTheConfigurationBackAfterAnother();
    void factoryConfigurationOfEveryModel();
    void refusedDefaultFileAtTheFirstSelection();
    void operatorEditsGoToTheStore();
    void unitTypeQuestion_data();
    void unitTypeQuestion();
    // Each row is a single string: a store verb, one space, then the parameter name to try.
    void unknownNamesAreRefused_data();
    void unknownNamesAreRefused();

private:
    // Loads the file (a default file when isDefault) for a model and refreshes the displays.
    static void load(FilesTestBench& bench, const QString& model, const QByteArray& file, bool isDefault);
    // Gives one comparable map of the whole store, so two states can be compared with a single
    // equality.
    static QMap<QString, QString> snapshot(const ParameterStore& store);
    // Fails with the text pagesDifferFromStore returns; an empty text means every page agrees with
    // the store.
    static void checkPagesShowTheStore(const FilesTestBench& bench);
    // Fails with the bench's collected problem text when there is any, such as an unexpected
    // dialog.
    static void checkNoProblems(const FilesTestBench& bench);
};

// A QVERIFY failing inside checkPagesShowTheStore returns only from that helper, so the macro
// checks currentTestFailed and returns from the calling test as well. The do/while(false) lets it
// stand as one statement after an if.
#define CHECK_PAGES(bench)                                                                                             \
    do {                                                                                                               \
        checkPagesShowTheStore(bench);                                                                                 \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

QMap<QString, QString> StoreContractTest::snapshot(const ParameterStore& store) {
    QMap<QString, QString> all;
    // Catalogue parameters are taken as the page shows them, with " (disabled)" appended when the
    // store disables them, so an enabled-state change alone makes two snapshots differ.
    for (const ParameterDef& def : ParameterCatalogue::parameters())
        all.insert(def.name,
                   pageValue(store, def.name) +
                       (store.isEnabled(ParameterKey::fromName(def.name)) ? QString() : QStringLiteral(" (disabled)")));
    // Displays and calibration edits are added by their raw store text; a name already in the map
    // is overwritten by QMap::insert.
    for (const QString& name : ParameterRules::displayNames())
        all.insert(name, store.text(ParameterKey::fromName(name)));
    for (const QString& name : ParameterRules::calibrationEdits())
        all.insert(name, store.text(ParameterKey::fromName(name)));
    return all;
}

void StoreContractTest::checkPagesShowTheStore(const FilesTestBench& bench) {
    const QString found = pagesDifferFromStore(*bench.pages);
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

void StoreContractTest::checkNoProblems(const FilesTestBench& bench) {
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

void StoreContractTest::filesShowInThePages_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("isDefault");
    // Option indexes the store must hold after the read, as "name=index".
    QTest::addColumn<QStringList>("expected");

    // If the golden file cannot be opened, this gives empty bytes; load then wraps them with
    // configurationBytes, like any file without a [MODEL] section.
    const auto golden = [](const char* name) {
        QFile file(QStringLiteral(FILES_GOLDEN_DIR "/") + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTest::newRow("golden configuration")
        << "R412-A-LP" << golden("R412-A-LP_s-n0012345.qcf") << false << QStringList();
    QTest::newRow("golden default file") << "R410-A" << golden("R410-A_000000_dft.ini") << true << QStringList();
    // Values above and below the option ranges, a zero, a negative number and a non-numeric entry;
    // only the page check and the conversion check apply to this row.
    QTest::newRow("out-of-range values") << "R412-A-LP"
                                         << QByteArray("[TOTAL]\r\nUNIT=99\r\nDECIMALS=99\r\nKFACTORDECIMALS=6\r\n"
                                                       "KFACTOR=3\r\nFACTORX=-4\r\n[FLOWRATE]\r\nUNIT=-1\r\n"
                                                       "PULSES=999\r\nCUTOFF=0\r\n[ANALOG]\r\nFILTER=0\r\n"
                                                       "[LINEARISATION]\r\nFACT1=123456789\r\nFACT2=-5\r\n"
                                                       "FREQ3=abc\r\n[COMMUNICATION]\r\nPROTOCOL=1\r\nDATABITS=1\r\n")
                                         << false << QStringList();
    // A file with a single key, so every other value keeps what the store held before the read.
    QTest::newRow("missing keys") << "R410-A" << QByteArray("[DISPLAY]\r\nBRIGHTNESS=2\r\n") << false << QStringList();
    // Unit indexes that must come out of the read unchanged, e.g. TotalUnitGroup stays 9 and
    // FlowrateUnitGroup stays 12.
    QTest::newRow("Hand with mass units")
        << "R412-A"
        << QByteArray("[TOTAL]\r\nUNIT=9\r\n[FLOWRATE]\r\nUNIT=12\r\n"
                      "[FLOWMETER]\r\nUNITCONVERSION=0\r\nUNIT=0\r\n")
        << false << QStringList{QStringLiteral("TotalUnitGroup=9"), QStringLiteral("FlowrateUnitGroup=12")};
    QTest::newRow("Auto mass with lb") << "R410-A"
                                       << QByteArray("[TOTAL]\r\nUNIT=9\r\n[FLOWRATE]\r\nUNIT=15\r\n"
                                                     "[FLOWMETER]\r\nUNITCONVERSION=2\r\nUNIT=9\r\n")
                                       << false
                                       << QStringList{QStringLiteral("TotalUnitGroup=9"),
                                                      QStringLiteral("FlowrateUnitGroup=15"),
                                                      QStringLiteral("FlowmeterUnitGroup=9")};
    QTest::newRow("Auto mass with volume units") << "R410-A-LP"
                                                 << QByteArray("[TOTAL]\r\nUNIT=1\r\n[FLOWRATE]\r\nUNIT=15\r\n"
                                                               "[FLOWMETER]\r\nUNITCONVERSION=2\r\nUNIT=3\r\n"
                                                               "[COMMUNICATION]\r\nPROTOCOL=2\r\nDATABITS=1\r\n")
                                                 << false << QStringList();
    // The second daily time cannot be parsed; load announces the error box this row raises.
    QTest::newRow("bad daily time") << "R410-A-LP"
                                    << QByteArray("[DATALOGGING]\r\nDAILY1=07:30\r\nDAILY2=25:99\r\n"
                                                  "[OTHERS]\r\nTAGNR=42\r\n")
                                    << false << QStringList();
}

void StoreContractTest::load(FilesTestBench& bench, const QString& model, const QByteArray& file, bool isDefault) {
    // A default file is selected with both numbers 0; a configuration file is selected with 10203
    // and 12345.
    bench.select(model, isDefault ? 0 : 10203, isDefault ? 0 : 12345);
    QByteArray bytes = file;
    // Bytes without a [MODEL] section are wrapped by the bench. A non-default file that has its
    // own section has the name R412-A-LP_010203 swapped for the bench's DefaultConfigName, so the
    // file names the configuration that was selected.
    if (!bytes.contains("[MODEL]"))
        bytes = bench.configurationBytes(bytes);
    else if (!isDefault)
        bytes.replace("R412-A-LP_010203", bench.state.DefaultConfigName.toLatin1());
    const QString path = bench.path(QStringLiteral("in.qcf"));
    bench.writeFile(path, bytes);
    // The box must be announced before the read, because the read shows it. Only the bad-time row
    // holds "25:99".
    if (file.contains("25:99"))
        bench.dialogs.expectMessage(MessageRequest{.text = QStringLiteral("'25:99' is not a valid time"),
                                                   .caption = FilesTestBench::plainCaption(),
                                                   .icon = DialogIcon::Error,
                                                   .buttons = DialogButton::Ok},
                                    DialogButton::Ok);
    // Any result other than Refused passes. A failure here returns only from load, which is why
    // callers check currentTestFailed.
    QVERIFY(bench.files->ReadParameterFile(path, bench.state.DefaultConfigName, isDefault) !=
            ParameterFileRead::Refused);
    // Refreshes the displays derived from the values just read, before the pages are compared.
    bench.values->UpdateValues();
}

void StoreContractTest::filesShowInThePages() {
    QFETCH(QString, model);
    QFETCH(QByteArray, file);
    QFETCH(bool, isDefault);
    QFETCH(QStringList, expected);
    FilesTestBench bench;
    load(bench, model, file, isDefault);
    // Stops when load failed, so no page check runs on a store that was never filled.
    if (QTest::currentTestFailed())
        return;
    CHECK_PAGES(bench);
    // Each check rebuilds "name=index" from the store and compares the whole string, so a failure
    // shows the name too. For example, "TotalUnitGroup=9" must read back as "TotalUnitGroup=9".
    for (const QString& assignment : expected)
        QCOMPARE(QStringLiteral("%1=%2")
                     .arg(assignment.section(u'=', 0, 0))
                     .arg(bench.values->optionIndex(ParameterKey::fromName(assignment.section(u'=', 0, 0)))),
                 assignment);
    // After any read, the conversion recorded as confirmed in the state must equal the conversion
    // option the store holds.
    QCOMPARE(bench.state.ConfirmedConversion, bench.values->optionIndex(Param::FlowmeterConversionGroup));
    checkNoProblems(bench);
}

void StoreContractTest::aSnapshotPutsTheConfigurationBackAfterAnother_data() {
    filesShowInThePages_data();
}

// A read that turns out to be of two instruments puts the configuration back as it was: every value, the clock
// picker's and the data bits' enabled states and the calibration edits, whatever the factory configuration and a
// mode change put in meanwhile.
void StoreContractTest::aSnapshotPutsTheConfigurationBackAfterAnother() {
    QFETCH(QString, model);
    QFETCH(QByteArray, file);
    QFETCH(bool, isDefault);
    FilesTestBench bench;
    load(bench, model, file, isDefault);
    if (QTest::currentTestFailed())
        return;
    ParameterValues& store = *bench.values;
    // Gives the snapshot a non-default enabled state and calibration text, so that restoring them
    // is actually tested.
    store.setEnabled(Param::pickTime, true);
    store.setText(Param::CalTuneMinEdit, QStringLiteral("1234"));
    CHECK_PAGES(bench);
    const QMap<QString, QString> expected = snapshot(store);
    // The snapshot is taken only after the pages agree, so the map expected holds what the restore
    // must produce.
    const ParameterSnapshot before(store);

    {
        // Inside a Load batch the conversion change made by the factory values raises no question,
        // unlike in factoryConfigurationOfEveryModel, where it is done outside a batch.
        const ParameterStore::BatchScope loading = store.beginBatch(ParameterStore::Batch::Load);
        bench.files->SetFactoryValues();
        store.setOptionIndex(Param::CommunicProtocolGroup, 1);
        store.setEnabled(Param::pickTime, false);
        store.setText(Param::CalTuneMinEdit, QString());
    }
    store.UpdateValues();
    // Proves that the changes made a difference, so the equality after the restore means
    // something.
    QVERIFY(snapshot(store) != expected);
    CHECK_PAGES(bench);

    {
        const ParameterStore::BatchScope loading = store.beginBatch(ParameterStore::Batch::Load);
        // The restore also runs as a Load, so putting the conversion back asks nothing.
        before.restore(store);
    }
    store.UpdateValues();
    QCOMPARE(snapshot(store), expected);
    CHECK_PAGES(bench);
    checkNoProblems(bench);
}

void StoreContractTest::factoryConfigurationOfEveryModel() {
    for (const ModelInfo& model : ModelCatalogue::models()) {
        FilesTestBench bench;
        // Starts every model from a changed configuration, so the factory values have something to
        // reset.
        applyChangedConfiguration(*bench.values);
        bench.select(model.text, 0, 0);
        // From "Hand" back to the factory's "Auto volume": the operator is asked before the units are reset.
        bench.dialogs.expectMessage(FilesTestBench::conversionQuestion(), DialogButton::Yes);
        bench.files->SetFactoryValues();
        bench.values->UpdateValues();
        CHECK_PAGES(bench);
        // The factory K factor text is "1", whatever the changed configuration had put there.
        QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("1"));
        checkNoProblems(bench);
    }
}

// The first model selection of a run meets a default file that puts nothing in: the pages still show the refreshed
// displays and unit choices of the values the store holds; a default file that loads shows in full.
void StoreContractTest::refusedDefaultFileAtTheFirstSelection() {
    FilesTestBench bench;
    bench.select(QStringLiteral("R410-A"), 0, 0);
    // The default file names another model than the one selected, and loadDefault returns Refused
    // for it.
    bench.writeFile(bench.files->defaultFilePath(bench.state.DefaultConfigName), "[MODEL]\r\nID=R412-A_000000\r\n");
    QCOMPARE(bench.files->files().loadDefault(bench.state.DefaultConfigName), ParameterFileRead::Refused);
    CHECK_PAGES(bench);

    applyChangedConfiguration(*bench.values);
    // Overwrites the refused file with the changed configuration; the 12345 checked below is the K
    // factor that was saved, not the factory "1".
    QVERIFY(bench.files->SaveDefaultFile(bench.state.DefaultConfigName));
    bench.dialogs.expectMessage(FilesTestBench::conversionQuestion(), DialogButton::Yes);
    bench.files->SetFactoryValues();
    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));
    bench.values->UpdateValues();
    QCOMPARE(bench.values->text(Param::TotalKFactorEdit), QStringLiteral("12345"));
    CHECK_PAGES(bench);
    checkNoProblems(bench);
}

// What the operator types, clicks and leaves goes to the store, which runs its handling; the pages then show the
// store's result, the displays among it.
void StoreContractTest::operatorEditsGoToTheStore() {
    FilesTestBench bench;
    ParameterValues& store = *bench.values;
    const auto control = [&bench](const char* name) {
        return bench.pages->control(QString::fromLatin1(name));
    };
    // The page must be shown for the focus, the selection and the typed keys to reach the edit.
    bench.pageControl->show();

    auto* cutoff = static_cast<QLineEdit*>(control("FlowrateCutoffEdit"));
    cutoff->setFocus();
    cutoff->selectAll();
    // The typed 0 reaches the store at once, and the derived cutoff label follows as 0.0.
    typeText(cutoff, QStringLiteral("0"));
    QCOMPARE(store.text(Param::FlowrateCutoffEdit), QStringLiteral("0"));
    QCOMPARE(store.text(Param::FlowrateCutoffValueLabel), QStringLiteral("0.0"));
    CHECK_PAGES(bench);
    // Before the values leave the program the entry in progress ends: its leave check makes 1 of the 0, in the store
    // and so on the page.
    store.commitPendingEdit();
    QCOMPARE(store.text(Param::FlowrateCutoffEdit), QStringLiteral("1"));
    QCOMPARE(store.text(Param::FlowrateCutoffValueLabel), QStringLiteral("0.1"));
    CHECK_PAGES(bench);

    // Choosing decimals index 6 makes the store rewrite the K factor text to "100" from the
    // bench's starting value.
    static_cast<OptionGroup*>(control("TotalKFactorDecimalsGroup"))->button(6)->click();
    QCOMPARE(store.optionIndex(Param::TotalKFactorDecimalsGroup), 6);
    QCOMPARE(store.text(Param::TotalKFactorEdit), QStringLiteral("100"));
    CHECK_PAGES(bench);

    // Protocol 2 is clicked first so the data bits can be set to 1; going back to protocol 1
    // resets them to 0 and disables the group, and the order shows both.
    static_cast<OptionGroup*>(control("CommunicProtocolGroup"))->button(2)->click();
    static_cast<OptionGroup*>(control("CommunicDatabitsGroup"))->button(1)->click();
    QCOMPARE(store.optionIndex(Param::CommunicDatabitsGroup), 1);
    static_cast<OptionGroup*>(control("CommunicProtocolGroup"))->button(1)->click();
    QCOMPARE(store.optionIndex(Param::CommunicDatabitsGroup), 0);
    QVERIFY(!store.isEnabled(Param::CommunicDatabitsGroup));
    CHECK_PAGES(bench);

    // The unit buttons are not an OptionGroup; the store turns the button's unit tag into an
    // index, and the unit label is that option's text plus one space.
    static_cast<QRadioButton*>(control("RadioButton3"))->click();
    QCOMPARE(store.optionIndex(Param::TotalUnitGroup),
             UnitButtons::unitIndex(store.unitTag(QStringLiteral("TotalUnitGroup"))));
    QCOMPARE(store.text(Param::TotalUnitLabel), store.optionText(Param::TotalUnitGroup) + u' ');
    CHECK_PAGES(bench);

    // A time set on the widget must reach the store as the same QTime.
    static_cast<QTimeEdit*>(control("DataLogDaily1"))->setTime(QTime(6, 45));
    QCOMPARE(store.time(Param::DataLogDaily1), QTime(6, 45));
    CHECK_PAGES(bench);
    checkNoProblems(bench);
}

void StoreContractTest::unitTypeQuestion_data() {
    QTest::addColumn<bool>("byOperator");
    QTest::addColumn<bool>("yes");
    QTest::newRow("operator, Yes") << true << true;
    QTest::newRow("operator, No") << true << false;
    QTest::newRow("program, Yes") << false << true;
    QTest::newRow("program, No") << false << false;
}

// A change of the unit type outside a load asks before it resets the units: Yes takes the new type and puts the
// units outside its category to the category's defaults, No keeps the type in force and every unit.
void StoreContractTest::unitTypeQuestion() {
    QFETCH(bool, byOperator);
    QFETCH(bool, yes);
    FilesTestBench bench;
    ParameterValues& store = *bench.values;
    {
        // Hand is set inside a Load batch, so no question is asked while setting up.
        const ParameterStore::BatchScope loading = store.beginBatch(ParameterStore::Batch::Load);
        store.setOptionIndex(Param::FlowmeterConversionGroup, ParameterRules::kHandConversion);
    }
    // Units 7 and 16 are chosen so that Yes visibly resets them, to 1 and 2, and the label moves
    // from "kg " to "L ".
    store.setOptionIndex(Param::TotalUnitGroup, 7);
    store.setOptionIndex(Param::FlowrateUnitGroup, 16);
    CHECK_PAGES(bench);

    // The answer is queued before the change, because the change itself shows the question.
    bench.dialogs.expectMessage(FilesTestBench::conversionQuestion(), yes ? DialogButton::Yes : DialogButton::No);
    // The operator's click and the program's direct set must ask the same question.
    if (byOperator)
        static_cast<OptionGroup*>(bench.pages->control(QStringLiteral("FlowmeterConversionGroup")))->button(1)->click();
    else
        store.setOptionIndex(Param::FlowmeterConversionGroup, 1);
    checkNoProblems(bench);

    // Yes leaves conversion 1 in force; No keeps index 0, the Hand value set above.
    const int mode = yes ? 1 : 0;
    QCOMPARE(store.optionIndex(Param::FlowmeterConversionGroup), mode);
    QCOMPARE(bench.state.ConfirmedConversion, mode);
    QCOMPARE(store.optionIndex(Param::TotalUnitGroup), yes ? 1 : 7);
    QCOMPARE(store.optionIndex(Param::FlowrateUnitGroup), yes ? 2 : 16);
    QCOMPARE(store.text(Param::TotalUnitLabel), yes ? QStringLiteral("L ") : QStringLiteral("kg "));
    CHECK_PAGES(bench);
}

void StoreContractTest::unknownNamesAreRefused_data() {
    QTest::addColumn<QString>("call");
    QTest::newRow("misspelt option group") << "optionIndex TotalUnitGrup";
    QTest::newRow("edit asked as an option group") << "optionIndex TotalKFactorEdit";
    QTest::newRow("misspelt edit") << "setText TotalKFactorEdt";
    QTest::newRow("option group asked as text") << "text TotalUnitGroup";
    QTest::newRow("time asked of a date") << "time pickDate";
    QTest::newRow("display that does not exist") << "setDisplayText NoSuchLabel";
}

void StoreContractTest::unknownNamesAreRefused() {
    QFETCH(QString, call);
    // The verb is the first word; the name is everything after the first space.
    const QString verb = call.section(QLatin1Char(' '), 0, 0);
    const QString name = call.section(QLatin1Char(' '), 1);
    FilesTestBench bench;
    ParameterStore& store = *bench.values;
    // Any verb not matched earlier falls through to setDisplayText.
    const auto invoke = [&] {
        if (verb == QStringLiteral("optionIndex"))
            store.optionIndex(ParameterKey::fromName(name));
        else if (verb == QStringLiteral("setText"))
            store.setText(ParameterKey::fromName(name), QStringLiteral("1"));
        else if (verb == QStringLiteral("text"))
            store.text(ParameterKey::fromName(name));
        else if (verb == QStringLiteral("time"))
            store.time(ParameterKey::fromName(name));
        else
            store.setDisplayText(ParameterKey::fromName(name), QStringLiteral("x"));
    };
    // Every row must throw UnknownParameter; returning normally or throwing another type fails the
    // row.
    QVERIFY_THROWS_EXCEPTION(UnknownParameter, invoke());
}

// Generates main with the application object the widgets need; the .moc include is required
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(StoreContractTest)
#include "StoreContractTest.moc"
