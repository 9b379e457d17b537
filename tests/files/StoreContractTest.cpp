#include "FilesTestBench.h"
#include "ModelCatalogue.h"
#include "ParameterCatalogue.h"
#include "ParameterFiles.h"
#include "ParameterRules.h"
#include "ParameterSnapshot.h"
#include "ParameterValues.h"

#include <QtTest>

// The parameter pages and the widget-free store are two implementations of one configuration: the same files,
// factory values and crafted edge files put into both give the same value for every parameter and every derived
// display, and both write byte-identical files back.
class StoreContractTest : public QObject {
    Q_OBJECT

private slots:
    void filesGiveTheSameConfiguration_data();
    void filesGiveTheSameConfiguration();
    void aSnapshotPutsTheConfigurationBackAfterAnother_data();
    void aSnapshotPutsTheConfigurationBackAfterAnother();
    void factoryConfigurationOfEveryModel();
    void refusedDefaultFileAtTheFirstSelection();
    void unknownNamesAreRefused_data();
    void unknownNamesAreRefused();

private:
    // The window's pages and a widget-free store, each with its own state, operator and file code, sharing the
    // bench's folders and clock.
    struct Pair {
        FilesTestBench bench;
        TDarizState valuesState;
        ScriptedOperatorDialogs valuesDialogs;
        ParameterValues values{valuesState, valuesDialogs};
        ParameterFiles valuesFiles{
            valuesState, values, valuesDialogs,
            ParameterFiles::Environment{.defaults = DefaultFileLocation(bench.programFolder, bench.userFolder),
                                        .settingsFilePath = bench.settingsFile,
                                        .versionText = [] { return FilesTestBench::versionText(); },
                                        .now =
                                            [] {
                                                return FilesTestBench::fixedNow();
                                            }}};

        void select(const QString& model, int firmwareVersion, qint32 deviceMode) {
            bench.select(model, firmwareVersion, deviceMode);
            valuesState.DefaultConfigName = bench.state.DefaultConfigName;
            valuesState.DeviceMode = deviceMode;
        }
    };

    // Loads the file (a default file when isDefault) into both stores of a model and refreshes their displays.
    static void loadIntoBoth(Pair& pair, const QString& model, const QByteArray& file, bool isDefault);
    static QMap<QString, QString> snapshot(const ParameterStore& store);
    // The values that differ, one line each; empty when none does.
    static QString differences(const QMap<QString, QString>& expected, const QMap<QString, QString>& actual,
                               const QString& expectedName, const QString& actualName);
    static void compareStores(const ParameterStore& pages, const ParameterStore& values);
    static void compareWrittenFiles(Pair& pair);
};

QMap<QString, QString> StoreContractTest::snapshot(const ParameterStore& store) {
    QMap<QString, QString> all;
    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        QString value;
        switch (def.kind) {
        case ParameterKind::OptionGroup:
            value = QString::number(store.optionIndex(def.name)) + QLatin1Char(' ') + store.optionText(def.name);
            break;
        case ParameterKind::NumberEdit:
        case ParameterKind::TextEdit:
            value = store.text(def.name);
            break;
        case ParameterKind::TimePicker:
            value = store.time(def.name).toString(QStringLiteral("HH:mm:ss.zzz"));
            break;
        case ParameterKind::DatePicker:
            value = store.date(def.name).toString(Qt::ISODate);
            break;
        }
        all.insert(def.name, value + (store.isEnabled(def.name) ? QString() : QStringLiteral(" (disabled)")));
    }
    for (const QString& name : ParameterRules::displayNames())
        all.insert(name, store.text(name));
    return all;
}

QString StoreContractTest::differences(const QMap<QString, QString>& expected, const QMap<QString, QString>& actual,
                                       const QString& expectedName, const QString& actualName) {
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (actual.value(it.key()) != it.value())
            lines << QStringLiteral("%1: %2 '%3', %4 '%5'")
                         .arg(it.key(), expectedName, it.value(), actualName, actual.value(it.key()));
    return lines.join(QLatin1Char('\n'));
}

void StoreContractTest::compareStores(const ParameterStore& pages, const ParameterStore& values) {
    const QString found =
        differences(snapshot(pages), snapshot(values), QStringLiteral("pages"), QStringLiteral("store"));
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

void StoreContractTest::compareWrittenFiles(Pair& pair) {
    for (const QString& separator : {QStringLiteral("="), QStringLiteral("\t"), QStringLiteral(";")}) {
        const QString fromPages = pair.bench.path(QStringLiteral("pages.out"));
        const QString fromValues = pair.bench.path(QStringLiteral("values.out"));
        QVERIFY(pair.bench.files->WriteParameterFile(fromPages, pair.bench.state.DefaultConfigName, separator, false));
        QVERIFY(pair.valuesFiles.WriteParameterFile(fromValues, pair.valuesState.DefaultConfigName, separator, false));
        const QByteArray bytes = pair.bench.readFile(fromPages);
        QVERIFY(bytes.size() > 1000);
        QCOMPARE(pair.bench.readFile(fromValues), bytes);
    }
}

void StoreContractTest::filesGiveTheSameConfiguration_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("isDefault");
    // Option indexes both stores must hold after the read, as "name=index".
    QTest::addColumn<QStringList>("expected");

    const auto golden = [](const char* name) {
        QFile file(QStringLiteral(FILES_GOLDEN_DIR "/") + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTest::newRow("golden configuration")
        << "R412-A-LP" << golden("R412-A-LP_s-n0012345.qcf") << false << QStringList();
    QTest::newRow("golden default file") << "R410-A" << golden("R410-A_000000_dft.ini") << true << QStringList();
    QTest::newRow("out-of-range values") << "R412-A-LP"
                                         << QByteArray("[TOTAL]\r\nUNIT=99\r\nDECIMALS=99\r\nKFACTORDECIMALS=6\r\n"
                                                       "KFACTOR=3\r\nFACTORX=-4\r\n[FLOWRATE]\r\nUNIT=-1\r\n"
                                                       "PULSES=999\r\nCUTOFF=0\r\n[ANALOG]\r\nFILTER=0\r\n"
                                                       "[LINEARISATION]\r\nFACT1=123456789\r\nFACT2=-5\r\n"
                                                       "FREQ3=abc\r\n[COMMUNICATION]\r\nPROTOCOL=1\r\nDATABITS=1\r\n")
                                         << false << QStringList();
    QTest::newRow("missing keys") << "R410-A" << QByteArray("[DISPLAY]\r\nBRIGHTNESS=2\r\n") << false << QStringList();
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
    QTest::newRow("bad daily time") << "R410-A-LP"
                                    << QByteArray("[DATALOGGING]\r\nDAILY1=07:30\r\nDAILY2=25:99\r\n"
                                                  "[OTHERS]\r\nTAGNR=42\r\n")
                                    << false << QStringList();
}

void StoreContractTest::loadIntoBoth(Pair& pair, const QString& model, const QByteArray& file, bool isDefault) {
    pair.select(model, isDefault ? 0 : 10203, isDefault ? 0 : 12345);
    QByteArray bytes = file;
    if (!bytes.contains("[MODEL]"))
        bytes = pair.bench.configurationBytes(bytes);
    else if (!isDefault)
        bytes.replace("R412-A-LP_010203", pair.bench.state.DefaultConfigName.toLatin1());
    const QString path = pair.bench.path(QStringLiteral("in.qcf"));
    pair.bench.writeFile(path, bytes);
    if (file.contains("25:99")) {
        const MessageRequest badTime{.text = QStringLiteral("'25:99' is not a valid time"),
                                     .caption = FilesTestBench::plainCaption(),
                                     .icon = DialogIcon::Error,
                                     .buttons = DialogButton::Ok};
        pair.bench.dialogs.expectMessage(badTime, DialogButton::Ok);
        pair.valuesDialogs.expectMessage(badTime, DialogButton::Ok);
    }

    const ParameterFileRead pagesRead =
        pair.bench.files->ReadParameterFile(path, pair.bench.state.DefaultConfigName, isDefault);
    const ParameterFileRead valuesRead =
        pair.valuesFiles.ReadParameterFile(path, pair.valuesState.DefaultConfigName, isDefault);
    QCOMPARE(valuesRead, pagesRead);
    QVERIFY(pagesRead != ParameterFileRead::Refused);
    pair.bench.pages->UpdateValues();
    pair.values.UpdateValues();
}

void StoreContractTest::filesGiveTheSameConfiguration() {
    QFETCH(QString, model);
    QFETCH(QByteArray, file);
    QFETCH(bool, isDefault);
    QFETCH(QStringList, expected);
    Pair pair;
    loadIntoBoth(pair, model, file, isDefault);
    if (QTest::currentTestFailed())
        return;

    compareStores(*pair.bench.pages, pair.values);
    for (const QString& assignment : expected)
        QCOMPARE(QStringLiteral("%1=%2")
                     .arg(assignment.section(u'=', 0, 0))
                     .arg(pair.values.optionIndex(assignment.section(u'=', 0, 0))),
                 assignment);
    QCOMPARE(pair.valuesState.ConfirmedConversion, pair.bench.state.ConfirmedConversion);
    compareWrittenFiles(pair);
    QVERIFY2(pair.bench.problems().isEmpty(), qPrintable(pair.bench.problems()));
    QVERIFY2(pair.valuesDialogs.problems().isEmpty(), qPrintable(pair.valuesDialogs.problems().join(u'\n')));
}

void StoreContractTest::aSnapshotPutsTheConfigurationBackAfterAnother_data() {
    filesGiveTheSameConfiguration_data();
}

// A read that turns out to be of two instruments puts the configuration back as it was: every value, the clock
// picker's and the data bits' enabled states and the calibration edits, whatever the factory configuration and a
// mode change put in meanwhile.
void StoreContractTest::aSnapshotPutsTheConfigurationBackAfterAnother() {
    QFETCH(QString, model);
    QFETCH(QByteArray, file);
    QFETCH(bool, isDefault);
    Pair pair;
    loadIntoBoth(pair, model, file, isDefault);
    if (QTest::currentTestFailed())
        return;
    const std::tuple<ParameterStore*, TDarizState*, ParameterFiles*> stores[] = {
        {pair.bench.pages.get(), &pair.bench.state, &pair.bench.files->files()},
        {&pair.values, &pair.valuesState, &pair.valuesFiles}};
    for (const auto& [store, state, files] : stores) {
        store->setEnabled(QStringLiteral("pickTime"), true);
        store->setText(QStringLiteral("CalTuneMinEdit"), QStringLiteral("1234"));
        const QMap<QString, QString> expected = snapshot(*store);
        const ParameterSnapshot before(*store);

        state->LoadingValues = true;
        files->SetFactoryValues();
        store->setOptionIndex(QStringLiteral("CommunicProtocolGroup"), 1);
        store->setEnabled(QStringLiteral("pickTime"), false);
        store->setText(QStringLiteral("CalTuneMinEdit"), QString());
        state->LoadingValues = false;
        store->UpdateValues();
        QVERIFY(snapshot(*store) != expected);

        state->LoadingValues = true;
        before.restore(*store);
        state->LoadingValues = false;
        store->UpdateValues();
        const QString found =
            differences(expected, snapshot(*store), QStringLiteral("before"), QStringLiteral("put back"));
        QVERIFY2(found.isEmpty(), qPrintable(found));
        QCOMPARE(store->text(QStringLiteral("CalTuneMinEdit")), QStringLiteral("1234"));
    }
    QVERIFY2(pair.bench.problems().isEmpty(), qPrintable(pair.bench.problems()));
    QVERIFY2(pair.valuesDialogs.problems().isEmpty(), qPrintable(pair.valuesDialogs.problems().join(u'\n')));
}

void StoreContractTest::factoryConfigurationOfEveryModel() {
    for (const ModelInfo& model : ModelCatalogue::models()) {
        Pair pair;
        pair.select(model.text, 0, 0);
        pair.bench.files->SetFactoryValues();
        pair.valuesFiles.SetFactoryValues();
        pair.bench.pages->UpdateValues();
        pair.values.UpdateValues();
        compareStores(*pair.bench.pages, pair.values);
        compareWrittenFiles(pair);
        QVERIFY2(pair.bench.problems().isEmpty(), qPrintable(pair.bench.problems()));
    }
}

// The first model selection of a run meets a default file that puts nothing in: both stores still show the refreshed
// displays and unit choices of the values they hold.
void StoreContractTest::refusedDefaultFileAtTheFirstSelection() {
    Pair pair;
    pair.select(QStringLiteral("R410-A"), 0, 0);
    pair.bench.writeFile(pair.bench.files->defaultFilePath(pair.bench.state.DefaultConfigName),
                         "[MODEL]\r\nID=R412-A_000000\r\n");
    QCOMPARE(pair.bench.files->files().loadDefault(pair.bench.state.DefaultConfigName), ParameterFileRead::Refused);
    QCOMPARE(pair.valuesFiles.loadDefault(pair.valuesState.DefaultConfigName), ParameterFileRead::Refused);
    compareStores(*pair.bench.pages, pair.values);
    QVERIFY2(pair.bench.problems().isEmpty(), qPrintable(pair.bench.problems()));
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
    const QString verb = call.section(QLatin1Char(' '), 0, 0);
    const QString name = call.section(QLatin1Char(' '), 1);
    Pair pair;
    for (ParameterStore* store :
         {static_cast<ParameterStore*>(pair.bench.pages.get()), static_cast<ParameterStore*>(&pair.values)}) {
        const auto invoke = [&] {
            if (verb == QStringLiteral("optionIndex"))
                store->optionIndex(name);
            else if (verb == QStringLiteral("setText"))
                store->setText(name, QStringLiteral("1"));
            else if (verb == QStringLiteral("text"))
                store->text(name);
            else if (verb == QStringLiteral("time"))
                store->time(name);
            else
                store->setDisplayText(name, QStringLiteral("x"));
        };
        QVERIFY_THROWS_EXCEPTION(UnknownParameter, invoke());
    }
}

QTEST_MAIN(StoreContractTest)
#include "StoreContractTest.moc"
