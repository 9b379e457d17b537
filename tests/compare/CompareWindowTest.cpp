// "Compare with device…" and "Compare with file…" of the real main window against the simulated R412-A-LP: the
// instrument holds the golden configuration with two settings changed, the pages hold the golden file. The comparison
// reads the instrument as "Read device" reads it into a configuration of its own, and leaves the pages as they are
// until the operator takes the instrument's values.
#include "CompareForm.h"
#include "ComparedFile.h"
#include "ConfigurationComparison.h"
#include "ConfigurationFiles.h"
#include "DarizForm.h"
#include "OperatorQuestions.h"
#include "ParameterPages.h"
#include "ParameterValues.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"
#include "WindowOnSimulator.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

const MessageRequest kFoundDevice =
    foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05"));
const MessageRequest kReadCorrectly = readCorrectlyMessage();
const MessageRequest kWrittenCorrectly = writtenCorrectlyMessage();

const FileDialogRequest kCompareFileDialog{.kind = FileDialogKind::Open,
                                           .title = QStringLiteral("Compare with file..."),
                                           .filter = QStringLiteral("Configuration file|*.qcf"),
                                           .defaultExtension = QStringLiteral("qcf"),
                                           .initialName = QStringLiteral("*.qcf")};
const FileDialogRequest kExportDialog{
    .kind = FileDialogKind::Save,
    .title = QStringLiteral("Export comparison..."),
    .filter = QStringLiteral("Text file (tab separated)|*.txt|CSV file (semicolon separated)|*.csv"),
    .defaultExtension = QStringLiteral("txt"),
    .initialName = QStringLiteral("comparison.txt"),
    .confirmOverwrite = true};

QString golden() {
    QFile file(QStringLiteral(DUZOZAR_GOLDEN_FILE));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The text with the first line of key after the section's header set to "KEY=value".
QString withValue(const QString& text, const char* section, const char* key, const char* value) {
    const qsizetype start = text.indexOf(QStringLiteral("[%1]").arg(QLatin1String(section)));
    const QRegularExpression line(QStringLiteral("^%1 *=[^\r]*").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text, start);
    if (start < 0 || !match.hasMatch())
        return QString();
    QString changed = text;
    return changed.replace(match.capturedStart(), match.capturedLength(),
                           QStringLiteral("%1=%2").arg(QLatin1String(key), QLatin1String(value)));
}

// Each row of the table as "page | item | pages' value | other side's value".
QStringList tableRows(const QTableWidget& table) {
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < table.columnCount(); ++column)
            fields << table.item(row, column)->text();
        rows << fields.join(QStringLiteral(" | "));
    }
    return rows;
}

} // namespace

class CompareWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theInstrumentWithTwoChangesShowsThoseTwoAndOnlyReads();
    void aFileOfAnotherModelNamesThePagesOnlyOneSideHas();

private:
    QString writeFile(const QString& name, const QString& text);
    // The window connected to the instrument without reading it.
    void connect();
    void loadIntoPages(const QString& path);
    // The requests the instrument heard since the journal was last cleared, as "function register count data".
    QStringList requests() const;

    QTemporaryDir m_folder;
    ScriptedOperatorDialogs m_dialogs;
    std::unique_ptr<StartedSimulator> m_simulator;
    std::unique_ptr<TDarizForm> m_form;
};

// The instrument at 38400 baud and the window's link in its fast mode: a whole write and three reads in little time.
void CompareWindowTest::init() {
    sim::SimulatorConfig config = simulatorConfig();
    config.instrument.line.speedIndex = 6;
    m_simulator = std::make_unique<StartedSimulator>(config);
    m_form = createWindowOnPort(m_dialogs, m_folder, m_simulator->portPath(),
                                "Port=COM1\r\nSpeed=38400\r\nProtocol=RTU\r\nFastReplies=1\r\n");
    m_form->show();
}

void CompareWindowTest::cleanup() {
    m_form.reset();
    m_simulator.reset();
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

QString CompareWindowTest::writeFile(const QString& name, const QString& text) {
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toLatin1()) < 0)
        return QString();
    return file.fileName();
}

void CompareWindowTest::connect() {
    m_dialogs.expectMessage(kFoundDevice, DialogButton::No);
    m_form->ConnectButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_form->DeviceMode, 1234, 10000);
}

void CompareWindowTest::loadIntoPages(const QString& path) {
    QCOMPARE(m_form->configurationFiles().ReadParameterFile(path, m_form->DefaultConfigName, false),
             ParameterFileRead::Loaded);
    m_form->parameterPages().store().UpdateValues();
}

QStringList CompareWindowTest::requests() const {
    QStringList heard;
    for (const sim::JournalEntry& entry : m_simulator->journal()) {
        QStringList data;
        for (const std::uint16_t word : entry.data)
            data << QString::number(word);
        heard << QStringLiteral("%1 %2 %3 %4").arg(entry.function).arg(entry.reg).arg(entry.count).arg(data.join(u','));
    }
    return heard;
}

void CompareWindowTest::theInstrumentWithTwoChangesShowsThoseTwoAndOnlyReads() {
    const QString goldenFile = writeFile(QStringLiteral("golden.qcf"), golden());
    const QString changed =
        writeFile(QStringLiteral("changed.qcf"),
                  withValue(withValue(golden(), "DISPLAY", "BRIGHTNESS", "5"), "FLOWRATE", "CUTOFF", "275"));
    QVERIFY(!goldenFile.isEmpty() && !changed.isEmpty());
    connect();
    // The instrument takes the changed file; the pages then hold the golden one.
    loadIntoPages(changed);
    m_dialogs.expectMessage(MessageId::ConfirmWrite, DialogButton::Yes);
    m_dialogs.expectMessage(kWrittenCorrectly, DialogButton::Ok);
    m_form->UploadButton->click();
    loadIntoPages(goldenFile);
    m_form->setActivePage(QStringLiteral("OthersSheet"));

    m_simulator->clearJournal();
    m_dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    m_form->CompareDeviceButton->click();
    const QStringList comparisonRead = requests();
    TCompareForm* compared = m_form->compareForm();
    QVERIFY(compared);
    QVERIFY(compared->isVisible());
    QCOMPARE(compared->DifferencesTable->horizontalHeaderItem(3)->text(), QStringLiteral("Instrument"));
    const QStringList expected{QStringLiteral("Flow Rate | Flowrate - Cut-Off | 15.0 sec | 27.5 sec"),
                               QStringLiteral("Display | Display - Brightness | 60% | 100%")};
    QCOMPARE(tableRows(*compared->DifferencesTable), expected);

    // The pages still hold the golden file, and the page shown is the one before.
    ScriptedOperatorDialogs quiet;
    ComparedFile standard(quiet);
    QCOMPARE(standard.load(goldenFile), QString());
    QVERIFY(
        ConfigurationCompare::compare({.store = m_form->parameterPages().store(), .model = QStringLiteral("R412-A-LP")},
                                      standard.side(), QStringLiteral("."))
            .equal());
    QCOMPARE(m_form->PageControl1->currentWidget()->objectName(), QStringLiteral("OthersSheet"));

    // The export writes the table as the window shows it.
    const QString exported = m_folder.filePath(QStringLiteral("differences.csv"));
    m_dialogs.expectFileDialog(kExportDialog, {.accepted = true, .path = exported, .filterIndex = 2});
    compared->ExportButton->click();
    QFile csv(exported);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(csv.readAll()),
             QStringLiteral("Page;Item;Pages;Instrument\r\nFlow Rate;Flowrate - Cut-Off;15.0 sec;27.5 sec\r\n"
                            "Display;Display - Brightness;60%;100%\r\n"));

    // A row leads to its item's page.
    compared->DifferencesTable->setCurrentCell(1, 1);
    compared->GoToButton->click();
    QCOMPARE(m_form->PageControl1->currentWidget()->objectName(), QStringLiteral("DisplaySheet"));

    // The comparison's read is the read of "Read device": the same requests, no setting written.
    m_simulator->clearJournal();
    m_dialogs.expectMessage(kReadCorrectly, DialogButton::Ok);
    m_form->DownloadButton->click();
    QCOMPARE(comparisonRead.join(u'\n'), requests().join(u'\n'));
    QCOMPARE(tableRows(*compared->DifferencesTable), QStringList());
    loadIntoPages(goldenFile);
    QTRY_COMPARE_WITH_TIMEOUT(tableRows(*compared->DifferencesTable), expected, 5000);

    // Only when the operator asks do the pages take the instrument's values.
    m_dialogs.expectMessage(MessageId::TakeComparedValues, DialogButton::No);
    compared->TakeButton->click();
    QCOMPARE(m_form->parameterPages().store().optionIndex(Param::DisplayBrightnessGroup), 3);
    m_dialogs.expectMessage(MessageId::TakeComparedValues, DialogButton::Yes);
    compared->TakeButton->click();
    QCOMPARE(m_form->parameterPages().store().optionIndex(Param::DisplayBrightnessGroup), 5);
    QCOMPARE(m_form->parameterPages().store().text(Param::FlowrateCutoffEdit), QStringLiteral("275"));
    QCOMPARE(tableRows(*compared->DifferencesTable), QStringList());
    QVERIFY(!compared->TakeButton->isEnabled());
}

void CompareWindowTest::aFileOfAnotherModelNamesThePagesOnlyOneSideHas() {
    QString r410 = golden().replace(QStringLiteral("R412-A-LP_030105"), QStringLiteral("R410-A_030105"));
    r410 = withValue(r410, "OTHERS", "MODEL", "R410-A");
    const QString file = writeFile(QStringLiteral("R410-A_030105.qcf"), r410);
    connect();
    loadIntoPages(writeFile(QStringLiteral("golden.qcf"), golden()));
    m_simulator->clearJournal();

    m_dialogs.expectFileDialog(kCompareFileDialog, {.accepted = true, .path = file});
    m_form->CompareFileButton->click();
    TCompareForm* compared = m_form->compareForm();
    QVERIFY(compared);
    QCOMPARE(compared->DifferencesTable->horizontalHeaderItem(3)->text(), QStringLiteral("R410-A_030105.qcf"));
    QCOMPARE(
        tableRows(*compared->DifferencesTable),
        QStringList({QStringLiteral("Others | Others - Model | R412-A-LP | R410-A"),
                     QStringLiteral("Linearization | the whole page | page shown (32 items) | no such page (R410-A)"),
                     QStringLiteral("Datalogging | the whole page | page shown (4 items) | no such page (R410-A)")}));
    // Values of another model are compared, never taken; and a file comparison sends nothing.
    QVERIFY(!compared->TakeButton->isEnabled());
    QVERIFY(m_simulator->journal().empty());
}

QTEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
