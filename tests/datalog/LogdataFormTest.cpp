// The data-log window in the real main window against the simulated instrument: opened by "Read log data", the list
// scan, a readout, a cancel, closing with and without a running readout, and the operator's number of tries.

#include "LogdataForm.h"

#include "AtomicFileSave.h"
#include "DarizForm.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "ModbusComponent.h"
#include "OperatorQuestions.h"
#include "ScriptedOperatorDialogs.h"
#include "StartedSimulator.h"
#include "WindowOnSimulator.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

// The rule of 71 equals signs that the readout puts before the records and again after them, in
// the memo and so in the saved file.
const QString kRule(71, u'=');
// Column header of the simulator's log records; the memo shows it after "## read;", and the
// window's header label shows it bare.
const QString kHeader = QStringLiteral("Date;Time;Total;Unit;Flow rate;Unit");

// Builds a Yes/No message expectation; the scripted dialogs match a shown box by its text,
// caption, icon and buttons, so each must be exact.
MessageRequest question(const QString& text, const QString& caption, DialogIcon icon) {
    return MessageRequest{
        .text = text, .caption = caption, .icon = icon, .buttons = DialogButton::Yes | DialogButton::No};
}

// Asked before a new readout and on closing while the last readout is unsaved; the first test
// answers No before the Long list and Yes when closing.
const MessageRequest kUnsaved = question(QStringLiteral("You have not saved your data, would you like to do this now?"),
                                         QStringLiteral("Data not exported"), DialogIcon::Error);

QStringList memoLines(const TLogdataForm& log) {
    // Splitting at '\n' gives one element per memo line, so the expected lists below are compared
    // line for line.
    return log.Memo3->toPlainText().split(u'\n');
}

// The time at the end of a readout line ("End of readout: Daily - 0001234 - 2026-12-13 03:04:05").
QString endText(const QStringList& lines) {
    // A readout ends with the "End of readout: ..." line and then the retries line, so the end
    // line is second from last; QStringList::value yields an empty string if there are fewer
    // lines, and the later checks then fail instead of indexing out of range.
    return lines.value(lines.size() - 2).mid(QStringLiteral("End of readout: ").size());
}

QString record(int number, const QByteArray& text) {
    // Pads the record number with zeros to seven digits before the semicolon, e.g. record(6, "NO
    // RECORD FOUND") gives "0000006;NO RECORD FOUND".
    return QString::number(number).rightJustified(7, u'0') + u';' + QString::fromLatin1(text);
}

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it; the members
// below serve both test functions.
class LogdataFormTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openReadCancelAndCloseWithAnUnsavedReadout();
    void closingDuringAReadoutStopsItAfterTheRecord();

private:
    // The main window on a settings file whose COM1 is the simulator, connected to the instrument with 3 tries.
    std::unique_ptr<TDarizForm> connectedForm();
    // Clicks "Read log data" and runs scenario in the log window once its lists are there; returns when the window
    // has been closed and destroyed. The window is hidden at the end if the scenario stopped early.
    void withLogWindow(TDarizForm& form, const std::function<void(TLogdataForm&)>& scenario);

    // Holds the files the tests write, the saved CSV and the path in the missing/ subfolder that
    // makes a save fail, and is removed with the test object.
    QTemporaryDir m_folder;
    // Queue of expected message boxes and file dialogs with their scripted answers; any mismatch
    // shows up in problems(), which cleanup checks.
    ScriptedOperatorDialogs m_dialogs;
    std::unique_ptr<StartedSimulator> m_simulator;
};

void LogdataFormTest::init() {
    // Each test gets a fresh simulator, so the second test does not start from the instrument
    // state the first one left.
    m_simulator = std::make_unique<StartedSimulator>(simulatorConfig());
}

void LogdataFormTest::cleanup() {
    // The simulator is stopped first; then every problem the scripted dialogs recorded is
    // reported, one per line, as a failure of that test.
    m_simulator.reset();
    QVERIFY2(m_dialogs.problems().isEmpty(), qPrintable(m_dialogs.problems().join(u'\n')));
}

std::unique_ptr<TDarizForm> LogdataFormTest::connectedForm() {
    // Three tries is the operator's setting that the log window lowers to 1 while it is open and
    // restores on close.
    auto form = windowOnSimulator(m_dialogs, m_folder, *m_simulator, 3);
    // Connecting finds the instrument and offers a read; answering No leaves it connected without
    // reading, which is all the log window needs.
    m_dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R412-A-LP"), QStringLiteral("03:01:05")),
        DialogButton::No);
    form->ConnectButton->click();
    return form;
}

void LogdataFormTest::withLogWindow(TDarizForm& form, const std::function<void(TLogdataForm&)>& scenario) {
    // The click on LogdataButton only returns once the log window is closed, so the scenario is
    // started from this timer, firing inside the window's own event processing.
    QTimer poll;
    poll.setInterval(10);
    // The scan fills the list once the window shows; the scenario starts after it, from the window's own loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        // Fires every 10 ms and does nothing until the window exists, is shown and the list scan
        // has put at least one entry into the combo box.
        auto* log = form.findChild<TLogdataForm*>();
        if (!log || !log->isVisible() || log->cbLogLists->count() == 0)
            return;
        // Stopped before the scenario runs, since the scenario itself processes events during
        // readouts and dialogs, and the timer would otherwise start it a second time.
        poll.stop();
        // A failed QCOMPARE or QVERIFY returns from the lambda at once; hiding the window then
        // still ends it, so the click below returns and the failure is reported instead of the
        // test hanging.
        const auto hideAtEnd = qScopeGuard([log] { log->hide(); });
        scenario(*log);
    });
    // Started before the click, because the click does not return while the window is open.
    poll.start();
    form.LogdataButton->click();
}

void LogdataFormTest::openReadCancelAndCloseWithAnUnsavedReadout() {
    const std::unique_ptr<TDarizForm> form = connectedForm();
    // The setup form's tries are compared before, during and after the log window, following how
    // the window saves and restores the retry count.
    TModConfigForm& setup = *form->Modbus1->ModConfigForm();
    QCOMPARE(setup.GetTries(), 3);
    QVERIFY(form->LogdataButton->isEnabled());
    const QString savedPath = QDir(m_folder.path()).filePath(QStringLiteral("daily.csv"));
    // QPointer becomes null when the window is destroyed, which the check after withLogWindow
    // relies on.
    QPointer<TLogdataForm> window;
    // Set only on the scenario's last line: a failed check returns from the lambda early and
    // leaves it false, so the QVERIFY after the window catches it.
    bool scenarioDone = false;

    withLogWindow(*form, [&](TLogdataForm& log) {
        window = &log;
        QCOMPARE(log.windowTitle(), QStringLiteral("Duzozar - Logdata"));
        QVERIFY(!form->isEnabled());
        QVERIFY(log.isEnabled());
        // While the window is open, the setup form and the Modbus thread both run with one try,
        // and the window keeps the operator's 3 in SavedRetryCount.
        QCOMPARE(setup.GetTries(), 1);
        QCOMPARE(form->Modbus1->ModThread()->Tries, 1);
        QCOMPARE(log.SavedRetryCount, 3);
        QCOMPARE(log.cbLogLists->count(), 3);
        QCOMPARE(log.cbLogLists->itemText(0), QStringLiteral("Daily"));
        QCOMPARE(log.cbLogLists->itemText(2), QStringLiteral("Long"));
        // The scan leaves no list selected, so the combo shows its placeholder.
        QCOMPARE(log.cbLogLists->currentIndex(), -1);
        QCOMPARE(log.cbLogLists->placeholderText(), QStringLiteral("<< select >>"));

        m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Please select a list to read."),
                                               .caption = QStringLiteral("Please select a list"),
                                               .icon = DialogIcon::None,
                                               .buttons = DialogButton::Ok},
                                DialogButton::Ok);
        // With no list selected, Read data must show exactly the box queued above, answered Ok.
        log.btnReadData->click();

        // SpeedButton1 shows the setup form on the first click and hides it again on the second.
        log.SpeedButton1->click();
        QVERIFY(setup.isVisible());
        log.SpeedButton1->click();
        QVERIFY(!setup.isVisible());

        // A whole list, read without a question.
        log.cbLogLists->setCurrentIndex(0);
        // The click returns once the readout has finished, so the memo can be read straight after
        // it.
        log.btnReadData->click();
        QStringList lines = memoLines(log);
        const QString readEnd = endText(lines);
        // The readout may cross a second: its start lies at most a few seconds before its end.
        const QString startPrefix = QStringLiteral("Readout of Daily for s/n 0001234 at ");
        QVERIFY(lines.value(0).startsWith(startPrefix));
        // Both stamps are the last 19 characters, in "yyyy-MM-dd hh:mm:ss"; e.g. a start at
        // 03:04:02 and an end at 03:04:05 give 3 seconds.
        const auto stamp = [](const QString& text) {
            return QDateTime::fromString(text.right(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        };
        const qint64 readSeconds = stamp(lines.value(0)).secsTo(stamp(readEnd));
        QVERIFY2(readSeconds >= 0 && readSeconds <= 5, qPrintable(lines.value(0) + u'/' + readEnd));
        // Five simulator records numbered 1 to 5, then a sixth line "0000006;NO RECORD FOUND"
        // where the list ends, framed by the two rules, with zero retries against the simulator.
        QStringList expected{lines.value(0), QStringLiteral("There are 5 records in this list."), kRule,
                             QStringLiteral("## read;") + kHeader};
        const std::vector<QByteArray> records = sim::generateLogRecords(5);
        for (int i = 0; i < 5; ++i)
            expected << record(i + 1, records[static_cast<std::size_t>(i)]);
        expected << record(6, "NO RECORD FOUND") << kRule << QStringLiteral("End of readout: ") + readEnd
                 << QStringLiteral("Total number of retries: 0");
        QCOMPARE(lines, expected);
        QVERIFY(readEnd.startsWith(QStringLiteral("Daily - 0001234 - ")));
        QCOMPARE(log.lblHeader->text(), kHeader);
        QCOMPARE(log.btnReadData->text(), QStringLiteral("Read data"));
        QVERIFY(log.UnsavedReadout);
        // The proposed file name is the end text with its colons replaced, e.g. "Daily - 0001234 -
        // 2026-12-13 03-04-05.csv".
        QCOMPARE(log.SaveDialog1.initialName, QString(readEnd).replace(u':', u'-') + QStringLiteral(".csv"));

        // Saved; a failed save afterwards says why and keeps the readout unsaved.
        FileDialogRequest saveDialog{.kind = FileDialogKind::Save,
                                     .title = QStringLiteral("Logdata - save to file..."),
                                     .filter = QStringLiteral("Comma separated|*.csv|Any file|*.*"),
                                     .defaultExtension = QStringLiteral("csv"),
                                     .initialName = log.SaveDialog1.initialName,
                                     .confirmOverwrite = true};
        // The scripted answer accepts the dialog with savedPath, so SaveButton writes the readout
        // there.
        m_dialogs.expectFileDialog(saveDialog, FileDialogAnswer{.accepted = true, .path = savedPath});
        log.SaveButton->click();
        QVERIFY(!log.UnsavedReadout);
        QFile saved(savedPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file holds exactly the memo lines, each ended by CR LF, as Latin-1 bytes.
        QCOMPARE(saved.readAll(), (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        // Set back to unsaved by hand, so the failed save below can be seen keeping that state.
        log.UnsavedReadout = true;
        const QString unwritable = QDir(m_folder.path()).filePath(QStringLiteral("missing/daily.csv"));
        QString reason;
        // Calling the save function directly on the same unwritable path yields the reason text
        // that the window's error box must end with.
        QVERIFY(!saveFileAtomically(unwritable, "x", &reason));
        // After a save the dialog proposes the last saved path instead of a name built from the
        // readout.
        saveDialog.initialName = savedPath;
        m_dialogs.expectFileDialog(saveDialog, FileDialogAnswer{.accepted = true, .path = unwritable});
        m_dialogs.expectMessage(MessageRequest{.text = QStringLiteral("Unable to save log data to ") + unwritable +
                                                       QStringLiteral(".\r\n") + reason,
                                               .caption = QStringLiteral("Logdata - save to file..."),
                                               .icon = DialogIcon::Error,
                                               .buttons = DialogButton::Ok},
                                DialogButton::Ok);
        log.SaveButton->click();
        QVERIFY(log.UnsavedReadout);

        // The long list, after declining to save the first one, cancelled with Yes once 20 lines are there.
        QString captionDuringReadout;
        // At the 20th memo line the button's caption is taken and a click on it is queued, so the
        // click runs from the readout's own event processing rather than inside the signal.
        const QMetaObject::Connection cancelAt20 =
            connect(log.Memo3, &QPlainTextEdit::blockCountChanged, this, [&](int count) {
                if (count != 20)
                    return;
                captionDuringReadout = log.btnReadData->text();
                QMetaObject::invokeMethod(log.btnReadData, &QPushButton::click, Qt::QueuedConnection);
            });
        // Starting the Long list first asks about the unsaved Daily readout (No); then the queued
        // click asks whether to abort (Yes).
        m_dialogs.expectMessage(kUnsaved, DialogButton::No);
        m_dialogs.expectMessage(question(QStringLiteral("Still reading log data, would you like to abort?"),
                                         QStringLiteral("Still reading"), DialogIcon::Error),
                                DialogButton::Yes);
        log.cbLogLists->setCurrentIndex(2);
        log.btnReadData->click();
        // Disconnected so later memo changes cannot queue another click.
        disconnect(cancelAt20);
        // During a readout the read button acts as the cancel button.
        QCOMPARE(captionDuringReadout, QStringLiteral("Cancel"));
        lines = memoLines(log);
        const QString longEnd = endText(lines);
        QVERIFY(longEnd.startsWith(QStringLiteral("Long - 0001234 - ")));
        QCOMPARE(lines.mid(lines.size() - 3), (QStringList{kRule, QStringLiteral("End of readout: ") + longEnd,
                                                           QStringLiteral("Total number of retries: 0")}));
        // The cancel came while a record after the 16th was read; that record's line is the last one.
        const qsizetype recordLines = lines.size() - 4 - 3;
        // At least 16, because 20 memo lines are the 4 lines before the records plus 16 records.
        QVERIFY2(recordLines >= 16 && recordLines < 40, qPrintable(QString::number(recordLines)));
        // Records are numbered from 1, so the last line is record number recordLines and must
        // equal the last of that many generated records.
        QCOMPARE(lines[lines.size() - 4],
                 record(static_cast<int>(recordLines), sim::generateLogRecords(static_cast<int>(recordLines)).back()));
        QCOMPARE(log.btnReadData->text(), QStringLiteral("Read data"));

        // Closing with the readout unsaved offers the save, proposing the readout's name in the folder chosen last.
        saveDialog.initialName = m_folder.path() + QStringLiteral("/missing/") + QString(longEnd).replace(u':', u'-') +
                                 QStringLiteral(".csv");
        // Yes to saving opens the save dialog; cancelling it still lets the window close, as the
        // next check shows.
        m_dialogs.expectMessage(kUnsaved, DialogButton::Yes);
        m_dialogs.expectFileDialog(saveDialog, FileDialogAnswer{.accepted = false});
        log.close();
        QVERIFY(!log.isVisible());
        // Closing gives the setup form back the operator's 3 tries.
        QCOMPARE(setup.GetTries(), 3);
        scenarioDone = true;
    });

    // Once the click has returned, the scenario must have run to its end, the window must be
    // destroyed, and the main window must be enabled again with 3 tries in both places.
    QVERIFY(scenarioDone);
    QVERIFY(window.isNull());
    QVERIFY(form->isEnabled());
    QCOMPARE(setup.GetTries(), 3);
    QCOMPARE(form->Modbus1->ModThread()->Tries, 3);
}

void LogdataFormTest::closingDuringAReadoutStopsItAfterTheRecord() {
    const std::unique_ptr<TDarizForm> form = connectedForm();
    TModConfigForm& setup = *form->Modbus1->ModConfigForm();
    QPointer<TLogdataForm> window;
    bool scenarioDone = false;

    withLogWindow(*form, [&](TLogdataForm& log) {
        window = &log;
        // The first close is declined and the readout goes on; the second is confirmed.
        bool keptOpen = false;
        bool goneAtOnce = false;
        // Both closes are queued from the memo's block count, so they run between records, at the
        // 20th and the 40th line of the Long list.
        connect(log.Memo3, &QPlainTextEdit::blockCountChanged, this, [&](int count) {
            if (count == 20)
                QMetaObject::invokeMethod(
                    &log, [&] { keptOpen = !log.close() && log.isVisible(); }, Qt::QueuedConnection);
            if (count == 40)
                QMetaObject::invokeMethod(
                    &log, [&] { goneAtOnce = log.close() && !log.isVisible() && log.ReadoutInProgress; },
                    Qt::QueuedConnection);
        });
        const MessageRequest cancelReading =
            question(QStringLiteral("This will cancel the reading operation. Do you wish to proceed?"),
                     QStringLiteral("Cancel reading"), DialogIcon::Question);
        // The two cancel questions come in this order: No for the close at 20 lines, Yes for the
        // one at 40.
        m_dialogs.expectMessage(cancelReading, DialogButton::No);
        m_dialogs.expectMessage(cancelReading, DialogButton::Yes);
        log.cbLogLists->setCurrentIndex(2);
        // Returns only when the readout has stopped, after the window has already left the screen.
        log.btnReadData->click();

        // The readout has stopped; the window, gone from the screen, still exists until now.
        QVERIFY(keptOpen);
        QVERIFY(goneAtOnce);
        QVERIFY(!log.isVisible());
        QVERIFY(!log.ReadoutInProgress);
        const QStringList lines = memoLines(log);
        // The readout still writes its closing lines after being stopped, so the memo ends with
        // the retries line.
        QCOMPARE(lines.last(), QStringLiteral("Total number of retries: 0"));
        // Fewer than 60 lines shows that the readout stopped soon after the confirmed close at 40
        // lines.
        QVERIFY2(lines.size() < 60, qPrintable(QString::number(lines.size())));
        QCOMPARE(setup.GetTries(), 3);
        scenarioDone = true;
    });

    QVERIFY(scenarioDone);
    QVERIFY(window.isNull());
    QVERIFY(form->isEnabled());
    QCOMPARE(form->Modbus1->ModThread()->Tries, 3);
}

// QTEST_MAIN provides main(), creating the application object the widgets need and running both
// test functions.
QTEST_MAIN(LogdataFormTest)
#include "LogdataFormTest.moc"
