/*
 * Tests QtOperatorDialogs against real Qt widgets. toQtNameFilters is checked from a table of
 * filters. A real message box and a real save dialog are each answered by a timer lambda that
 * inspects the active modal widget. Each lambda copies what the dialog shows into locals captured
 * by reference. The test compares those locals only after the blocking dialog call has returned.
 * The timer must therefore be scheduled before the call that opens the dialog.
 */
#include "QtOperatorDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>

// Smoke tests of the real dialogs: each one is answered from a zero-time timer that finds the modal window, so no
// test waits on a person. A missing window fails the check instead of blocking, because exec() never started.
class QtOperatorDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a filter of alternating description|pattern fields and the Qt name filters it
    // must become.
    void nameFilters_data();
    void nameFilters();
    void messageBoxShowsTheRequestAndReturnsThePressedButton();
    void saveDialogAddsTheDefaultExtension();
};

void QtOperatorDialogsTest::nameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // A description that already holds its pattern in parentheses is kept as it is. "*.*" still
    // becomes "*", so "All files (*.*)" with "*.*" gives "All files (*)".
    QTest::newRow("description names its pattern")
        << QStringLiteral("Configuration (*.qcf)|*.qcf|All files (*.*)|*.*")
        << QStringList{QStringLiteral("Configuration (*.qcf)"), QStringLiteral("All files (*)")};
    // A description without parentheses gets its pattern appended: "Comma separated" and "*.csv"
    // give "Comma separated (*.csv)".
    QTest::newRow("plain descriptions") << QStringLiteral("Comma separated|*.csv|Any file|*.*")
                                        << QStringList{QStringLiteral("Comma separated (*.csv)"),
                                                       QStringLiteral("Any file (*)")};
    // The semicolons between patterns become spaces in the Qt filter.
    QTest::newRow("several patterns") << QStringLiteral("Text|*.txt;*.csv")
                                      << QStringList{QStringLiteral("Text (*.txt *.csv)")};
    // A trailing description with no pattern after it is dropped, so three fields give one filter.
    QTest::newRow("pattern missing") << QStringLiteral("Text|*.txt|Dangling")
                                     << QStringList{QStringLiteral("Text (*.txt)")};
    QTest::newRow("empty") << QString() << QStringList{};
}

void QtOperatorDialogsTest::nameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(toQtNameFilters(filter), expected);
}

void QtOperatorDialogsTest::messageBoxShowsTheRequestAndReturnsThePressedButton() {
    QString title;
    QString text;
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    // The zero-time timer fires only once the message box's own modal loop is processing events.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no message box active, the locals keep their initial values and every comparison
        // below fails.
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        details = box->detailedText();
        icon = box->icon();
        // The answer buttons; "Show Details..." comes with the details.
        const QList<QAbstractButton*> buttons = box->buttons();
        // With Yes and No requested, exactly two buttons map to a standard button.
        buttonCount = int(std::count_if(buttons.cbegin(), buttons.cend(), [box](QAbstractButton* button) {
            return box->standardButton(button) != QMessageBox::NoButton;
        }));
        // Pressing No ends the box; showMessage has to map QMessageBox::No back to
        // DialogButton::No.
        box->button(QMessageBox::No)->click();
    });
    // The log file is handed to the dialogs, which write one line per message box into it.
    std::FILE* log = std::tmpfile();
    QVERIFY(log);
    QtOperatorDialogs dialogs(log);
    const DialogButton answer =
        dialogs.showMessage(MessageRequest{.text = QStringLiteral("Continue\r\nreading?"),
                                           .caption = QStringLiteral("Read Device"),
                                           .icon = DialogIcon::Warning,
                                           .buttons = DialogButton::Yes | DialogButton::No,
                                           .detailedText = QStringLiteral("tried: COM1\nnext")});
    QCOMPARE(answer, DialogButton::No);
    QCOMPARE(title, QStringLiteral("Read Device"));
    // The box shows the text with its "\r\n" kept, while the log line below has a single space in
    // its place.
    QCOMPARE(text, QStringLiteral("Continue\r\nreading?"));
    QCOMPARE(details, QStringLiteral("tried: COM1\nnext"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttonCount, 2);
    // The log line the start-up smoke test looks for.
    std::rewind(log);
    char line[128] = {};
    QVERIFY(std::fgets(line, sizeof line, log));
    // The log quotes the caption and flattens the line break to one space. fgets stops at the
    // first newline, so only the first logged line is checked.
    QCOMPARE(QByteArray(line), QByteArray("Message box \"Read Device\": Continue reading?\n"));
    std::fclose(log);
}

void QtOperatorDialogsTest::saveDialogAddsTheDefaultExtension() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString title;
    QStringList filters;
    QString selectedFilter;
    // The lambda types "unit" into the file name field and presses Return to accept the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        // If the name field cannot be found, the dialog is rejected, so the test fails on
        // answer.accepted instead of waiting.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            dialog->reject();
            return;
        }
        name->setText(QStringLiteral("unit"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QtOperatorDialogs dialogs;
    // filterIndex 0 must preselect "Configuration (*.qcf)". The initial name is a wildcard that
    // the typed name replaces.
    const FileDialogAnswer answer = dialogs.chooseFile(FileDialogRequest{
        .kind = FileDialogKind::Save,
        .title = QStringLiteral("Save Unit Values to file..."),
        .filter = QStringLiteral("Configuration (*.qcf)|*.qcf|All files (*.*)|*.*"),
        .filterIndex = 0,
        .defaultExtension = QStringLiteral("qcf"),
        .initialDirectory = folder.path(),
        .initialName = QStringLiteral("*.qcf"),
    });
    QCOMPARE(title, QStringLiteral("Save Unit Values to file..."));
    QCOMPARE(filters, (QStringList{QStringLiteral("Configuration (*.qcf)"), QStringLiteral("All files (*)")}));
    QCOMPARE(selectedFilter, QStringLiteral("Configuration (*.qcf)"));
    QVERIFY(answer.accepted);
    // The typed "unit" has no extension, so defaultExtension makes it "unit.qcf" inside the chosen
    // folder.
    QCOMPARE(answer.path, QDir(folder.path()).filePath(QStringLiteral("unit.qcf")));
    QCOMPARE(answer.filterIndex, 0);
}

QTEST_MAIN(QtOperatorDialogsTest)
#include "QtOperatorDialogsTest.moc"
