/*
 * Drives the main window TDarizForm through Qt Test slots, each building its own form from
 * environment(), which points the default files, the settings file and the serial-port tree into a
 * temporary folder owned by the test object and shared by all slots. Most slots share m_dialogs, a
 * scripted operator that expects no question and that cleanup() checks after every slot; slots
 * that script or watch questions make their own ScriptedOperatorDialogs and check it themselves.
 * Helpers in the anonymous namespace read back visible tab captions and highlighted pages, send
 * raw mouse events to the status bar, and catch the modal about box from a zero-delay timer.
 * Data-driven slots pair a _data table with the slot that fetches its columns. Port tests start a
 * simulator process or pseudo-terminals under a fake serial tree.
 */
#include "DarizForm.h"

#include "ConfigurationFiles.h"
#include "DropDownComboBox.h"
#include "FakeSerialTree.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "ModbusComponent.h"
#include "ParameterPages.h"
#include "SaveExportForm.h"
#include "ScriptedOperatorDialogs.h"
#include "SimulatorProcess.h"
#include "StartUpForm.h"
#include "StatusPanelBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Object name of the HOME page; tests pass it to page(), isPageVisible() and isPageHighlighted()
// and compare highlight lists against it.
const QString home = QStringLiteral("ConfigurationSheet");

// Walks every tab in index order and keeps the caption of each tab that isTabVisible() reports, so
// hidden pages drop out while the order of the rest stays as in the tab widget; tests compare the
// result to lists written in that order.
QStringList visibleTabCaptions(const TDarizForm& form) {
    QStringList captions;
    for (int i = 0; i < form.PageControl1->count(); ++i) {
        if (form.PageControl1->isTabVisible(i))
            captions << form.PageControl1->tabText(i);
    }
    return captions;
}

// Collects, in tab order, the object names of all pages the form reports as highlighted; the
// result can hold more than one name, as tabHighlightFollowsOperator expects after a model
// selection.
QStringList highlightedPages(const TDarizForm& form) {
    QStringList pages;
    for (int i = 0; i < form.PageControl1->count(); ++i) {
        const QString name = form.PageControl1->widget(i)->objectName();
        if (form.isPageHighlighted(name))
            pages << name;
    }
    return pages;
}

// Joins the recorded problems with newlines, so one string both tells whether anything went wrong
// (empty) and serves as the failure message.
QString problemsText(const ScriptedOperatorDialogs& dialogs) {
    return dialogs.problems().join(QLatin1Char('\n'));
}

// Builds the mouse event by hand and sends it synchronously, so a press, moves and a release can
// land at different points of the same widget with the button state a real drag would carry.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
    // Moves report no button that changed; press and release report the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The left button counts as held during the press and the moves, and as released on the
    // release event, so the moves between them look like a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// What a modal about box looked like while it was open; it is then closed with a character key.
struct AboutBoxSeen {
    // Set only when the timer found a modal TStartUpForm; stays false when no box opened.
    bool opened = false;
    // Starts true so that a test checking !splashMode can only pass with a value read from a real
    // box.
    bool splashMode = true;
    // Whether the box's Timer1 was running while it was shown.
    bool timerRan = false;
    QString title{};
    QString version{};
};

// Queues a zero-delay timer that runs on the next event loop pass, which is the modal box's own
// loop when the box is open at that moment; with no modal box the lambda just returns. seen is
// captured by reference, so callers process events before it goes out of scope.
void closeAboutBoxWhenOpen(AboutBoxSeen& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<TStartUpForm*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.opened = true;
        seen.splashMode = box->SplashMode;
        // Timer1 running would mean the box behaves as a timed splash rather than an about box.
        seen.timerRan = box->Timer1.isActive();
        seen.title = box->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        seen.version = box->findChild<QLabel*>(QStringLiteral("Label2"))->text();
        // A character key closes the about box, which ends its modal loop and lets the caller
        // carry on.
        QTest::keyClick(box, Qt::Key_X);
    });
}

} // namespace

// One QObject whose private slots Qt Test runs in order; cleanup() runs after each of them.
class DarizFormTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void startUpShowsSplashThenHomeOnly();
    void controlsAndPagesCarryTheirNamesAndCaptions();
    void modeControls_data();
    void modeControls();
    void offlineModeEntersAndLeaves_data();
    void offlineModeEntersAndLeaves();
    void offlineWithoutModelAsks();
    void offlineSelectionLoadsTheModelsDefaultFile();
    void leavingOfflineModeClosesTheSaveExportDialog();
    void selectModel_data();
    void selectModel();
    void tabHighlightFollowsOperator();
    void hiddenPagesCannotBeReached();
    void aboutHit_data();
    void aboutHit();
    void aboutBoxClosesOnAnyClick_data();
    void aboutBoxClosesOnAnyClick();
    void aboutBoxOpensWithF1();
    void buttonsHaveTheirOwnMnemonics();
    void statusPanelsAreWritable();
    void portSettingsLoadOnFirstShowAndSaveOnClose();
    void portPresetsHoldWithoutSettingsFile();
    void portSettingsNotTakenAreNamedInTheStatus();
    void portsMappingOfTheSettingsFileOpensTheSimulator();
    void onlyThePortOfTheSettingsIsOpened();

private:
    // Default files, the settings file and the serial ports all live in a folder of the test's own: an empty port
    // tree, so no test opens the machine's ports.
    FormEnvironment environment() const {
        // All four paths sit in m_folder: both default-file locations are the folder itself and
        // the three port roots are subfolders that nothing creates, so the port tree is empty.
        const QDir folder(m_folder.path());
        return FormEnvironment{.settingsFilePath = folder.filePath(QStringLiteral("duzozar.ini")),
                               .defaults = DefaultFileLocation(folder.path(), folder.path()),
                               .portRoots = SerialPortRoots{.ttyClassDir = folder.filePath(QStringLiteral("tty")),
                                                            .deviceDir = folder.filePath(QStringLiteral("dev")),
                                                            .byIdDir = folder.filePath(QStringLiteral("by-id"))}};
    }

    // The settings file of environment() with content.
    void writeSettingsFile(const QByteArray& content) const {
        // Opening WriteOnly truncates any earlier content; the file is closed when settings goes
        // out of scope, so the content is on disk before the caller builds a form.
        QFile settings(environment().settingsFilePath);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(content);
    }

    // Shared operator for every slot that expects no question; a question asked through it is
    // recorded as a problem that cleanup() reports.
    ScriptedOperatorDialogs m_dialogs;
    // Created once with the test object and removed with it, so files one slot writes here, such
    // as duzozar.ini or default files, stay in place for later slots.
    QTemporaryDir m_folder;
};

// Tests that expect no question share one scripted operator; any question they ask fails them.
void DarizFormTest::cleanup() {
    // The message shows the recorded problems so a failing slot names the unexpected question.
    QVERIFY2(problemsText(m_dialogs).isEmpty(), qPrintable(problemsText(m_dialogs)));
}

// Uses its own dialogs so its final check covers only this form, and watches the splash from a
// polling timer because FormCreate shows it and removes it before returning.
void DarizFormTest::startUpShowsSplashThenHomeOnly() {
    ScriptedOperatorDialogs dialogs;
    TDarizForm form(dialogs, environment());
    QPointer<TStartUpForm> splash;
    bool splashVisible = false;
    bool splashModeDuringStart = false;
    bool survivedClickAndKey = false;
    // The probe fires only while FormCreate processes events, every 50 ms, so it sees the splash
    // while start-up is in progress.
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Once the QPointer holds the splash, later ticks return at once, so the clicks and keys
        // are sent only once.
        if (splash)
            return;
        splash = form.findChild<TStartUpForm*>();
        if (!splash)
            return;
        splashVisible = splash->isVisible();
        splashModeDuringStart = splash->SplashMode;
        // Clicks on a label and on the frame, then a character key and Escape: a splash must stay
        // visible through all of them, unlike the about box.
        QTest::mouseClick(splash->findChild<QLabel*>(QStringLiteral("Label1")), Qt::LeftButton);
        QTest::mouseClick(splash, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QTest::keyClick(splash, Qt::Key_X);
        QTest::keyClick(splash, Qt::Key_Escape);
        survivedClickAndKey = splash->isVisible();
    });
    probe.start();
    form.FormCreate();
    // Stopped before the checks so no tick runs after FormCreate has returned.
    probe.stop();

    QVERIFY(splashVisible);
    QVERIFY(splashModeDuringStart);
    QVERIFY(survivedClickAndKey);
    // A null QPointer means the splash was deleted, not merely hidden.
    QVERIFY(splash.isNull());
    QVERIFY(form.findChildren<TStartUpForm*>().isEmpty());

    QCOMPARE(form.objectName(), QStringLiteral("DarizForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Duzozar"));
    // -1 is the no-device mode, the same value the "no device" rows of modeControls use.
    QCOMPARE(form.DeviceMode, -1);
    QCOMPARE(form.DefaultConfigName, QString());
    QVERIFY(!form.LogCapable && !form.UpdatingValues && !form.ClockChanged);
    QVERIFY(!form.TuneMinCalibrated && !form.TuneMaxCalibrated && !form.AboutHit);
    // Version text such as "Version: 1.2 (build: 0.3)": two dot-separated numbers, then two more
    // in the build part.
    QVERIFY(QRegularExpression(QStringLiteral("^Version: \\d+\\.\\d+ \\(build: \\d+\\.\\d+\\)$"))
                .match(form.VersionText)
                .hasMatch());
    QVERIFY(form.SettingsFilePath.endsWith(QStringLiteral(".ini")));

    // Before any model or device only the HOME tab shows, and it is both current and the only
    // highlighted page.
    QCOMPARE(visibleTabCaptions(form), QStringList{QStringLiteral("HOME")});
    QCOMPARE(form.PageControl1->currentWidget(), form.page(home));
    QCOMPARE(highlightedPages(form), QStringList{home});
    QCOMPARE(form.statusPanelText(0), QStringLiteral(" Current Device: no device detected"));
    QCOMPARE(form.statusPanelText(1), QStringLiteral(" Status: no device detected"));
    QCOMPARE(form.statusPanelText(2), QStringLiteral("About..."));

    QCOMPARE(form.ModelLabel->text(),
             QStringLiteral(
                 "Please connect your device to the communications bus and click 'Connect Device' to identify the "
                 "model, revision and serial number.\r\nAfter correct identification, you have the possiblity to load "
                 "and save a configuration on your PC and to up- and download settings to and from the device.\r\n"
                 "Click 'Port Setup' to change e.g. communications port, speed, protocol and bus address.\r\n\r\nBy "
                 "selecting Offline Configuration, you are able to create a custom configuration which you can save to "
                 "your PC. Once you have succesfully connected your device, you can load your custom configuration and "
                 "download it to the unit.\r\nTo enter Offline Configuration, please select your model and (if "
                 "applicable) firmware revision, and click 'Enter offline configuration'."));
    QStringList models;
    for (int i = 0; i < form.ModelBox->count(); ++i)
        models << form.ModelBox->itemText(i);
    QCOMPARE(models, (QStringList{QStringLiteral("R410-A"), QStringLiteral("R410-A-LP"), QStringLiteral("R412-A"),
                                  QStringLiteral("R412-A-LP")}));
    // No model is preselected; -1 is the index of an empty selection.
    QCOMPARE(form.ModelBox->currentIndex(), -1);
    QVERIFY(!form.ModelBox->isEditable());
    // Before a model is chosen the revision box holds only its catch-all entry.
    QCOMPARE(form.RevisionBox->count(), 1);
    QCOMPARE(form.RevisionBox->currentText(), QStringLiteral("Any revision"));
    QVERIFY(form.SaveConfigButton->isHidden());
    QVERIFY(form.CommunicButton->isHidden());
    QVERIFY(problemsText(dialogs).isEmpty());
}

void DarizFormTest::controlsAndPagesCarryTheirNamesAndCaptions() {
    struct Named {
        const char* name = nullptr;
        const char* caption = nullptr;
    };
    // Never shown or created with FormCreate: names and captions are checked right after
    // construction.
    TDarizForm form(m_dialogs, environment());

    const Named buttons[] = {
        {.name = "DownloadButton", .caption = "&Read device"},
        {.name = "UploadButton", .caption = "&Write to device"},
        {.name = "LoadConfigButton", .caption = "&Load Config."},
        {.name = "LoadDefaultButton", .caption = "&Default Config."},
        {.name = "SaveConfigButtonNew", .caption = "&Save Config."},
        {.name = "SaveConfigButton", .caption = "&Save Config."},
        {.name = "FactoryConfigButton", .caption = "&Factory Config."},
        {.name = "SaveDefaultButton", .caption = "Save Defa&ult"},
        {.name = "ModbusButton", .caption = "&Port Setup"},
        {.name = "RestartButton", .caption = "Res&tart device"},
        {.name = "LogdataButton", .caption = "Read lo&g data"},
        {.name = "CommunicButton", .caption = "Co&mmunication Setup"},
        {.name = "RefeshButton", .caption = "R&efresh"},
        {.name = "ClearTotalButton", .caption = "Clear Tot&al"},
    };
    for (const Named& expected : buttons) {
        // findChild searches the whole widget tree, so a button on any page is found by object
        // name alone.
        const auto* button = form.findChild<QPushButton*>(QString::fromLatin1(expected.name));
        // A missing button fails with its object name instead of dereferencing null on the next
        // line.
        QVERIFY2(button, expected.name);
        QCOMPARE(button->text(), QString::fromLatin1(expected.caption));
    }
    for (const char* name : {"GroupBox1", "StatusBar1", "PageControl1", "ModelLabel", "ModelBox", "RevisionBox"})
        QVERIFY2(form.findChild<QWidget*>(QString::fromLatin1(name)), name);
    // Only the HOME page is searched; the title keeps its surrounding blanks.
    const QList<QGroupBox*> groups = form.page(home)->findChildren<QGroupBox*>();
    QVERIFY(std::any_of(groups.begin(), groups.end(), [](const QGroupBox* box) {
        return box->title() == QStringLiteral(" Offline Configuration ");
    }));

    const Named pages[] = {
        {.name = "ConfigurationSheet", .caption = "HOME"},
        {.name = "RuntimeSheet", .caption = "Runtime Values"},
        {.name = "TotalSheet", .caption = "Total"},
        {.name = "FlowrateSheet", .caption = "Flow Rate"},
        {.name = "DisplaySheet", .caption = "Display"},
        {.name = "FlowmeterSheet", .caption = "Flowmeter"},
        {.name = "LinearisationSheet", .caption = "Linearization"},
        {.name = "AnalogSheet", .caption = "Analog Output"},
        {.name = "PulseSheet", .caption = "Pulse Output"},
        {.name = "CommunicationSheet", .caption = "Modbus"},
        {.name = "LogParamSheet", .caption = "Datalogging"},
        {.name = "OthersSheet", .caption = "Others"},
    };
    // Equal counts make an extra or a missing page fail, and the index loop also fixes the order
    // of the pages.
    QCOMPARE(form.PageControl1->count(), int(std::size(pages)));
    for (int i = 0; i < form.PageControl1->count(); ++i) {
        QCOMPARE(form.PageControl1->widget(i)->objectName(), QString::fromLatin1(pages[i].name));
        QCOMPARE(form.PageControl1->tabText(i), QString::fromLatin1(pages[i].caption));
    }
}

// Each enabled string holds one character per control, in the order of the names list in
// modeControls, with '1' for enabled. For example "1000000110010000" enables ModelBox,
// ConnectButton, CommunicButton and OfflineButton only, and the two connected rows differ in the
// eleventh character, LogdataButton, which only a log-capable device enables.
void DarizFormTest::modeControls_data() {
    QTest::addColumn<qint32>("deviceMode");
    QTest::addColumn<bool>("logCapable");
    QTest::addColumn<QString>("offlineCaption");
    QTest::addColumn<QString>("connectCaption");
    // Enabled controls, in this order: ModelBox RevisionBox LoadDefaultButton LoadConfigButton SaveConfigButtonNew
    // UploadButton DownloadButton ConnectButton CommunicButton RestartButton LogdataButton OfflineButton
    // FactoryConfigButton SaveDefaultButton RefeshButton ClearTotalButton.
    QTest::addColumn<QString>("enabled");

    const QString enter = QStringLiteral("Enter &offline configuration");
    const QString leave = QStringLiteral("Leave &offline configuration");
    const QString connect = QStringLiteral("&Connect device");
    const QString release = QStringLiteral("Release devi&ce");
    // Rows with and without LogCapable show that the flag changes nothing without a device or
    // offline.
    QTest::newRow("no device") << -1 << false << enter << connect << QStringLiteral("1000000110010000");
    QTest::newRow("no device, log capable") << -1 << true << enter << connect << QStringLiteral("1000000110010000");
    // Offline (mode 0) enables the three file buttons LoadDefault, LoadConfig and
    // SaveConfigButtonNew, plus OfflineButton, FactoryConfigButton and SaveDefaultButton.
    QTest::newRow("offline") << 0 << false << leave << connect << QStringLiteral("0011100000011100");
    QTest::newRow("offline, log capable") << 0 << true << leave << connect << QStringLiteral("0011100000011100");
    // Any other mode, here 1234567, is a connected device: ConnectButton reads "Release devi&ce"
    // and the transfer buttons come on.
    QTest::newRow("connected") << 1234567 << false << enter << release << QStringLiteral("0011111111000011");
    QTest::newRow("connected, log capable")
        << 1234567 << true << enter << release << QStringLiteral("0011111111100011");
}

void DarizFormTest::modeControls() {
    QFETCH(qint32, deviceMode);
    QFETCH(bool, logCapable);
    QFETCH(QString, offlineCaption);
    QFETCH(QString, connectCaption);
    QFETCH(QString, enabled);

    TDarizForm form(m_dialogs, environment());
    form.DeviceMode = deviceMode;
    form.LogCapable = logCapable;
    // Mode and log flag are set directly and the controls refreshed, without connecting or
    // entering offline mode.
    form.UpdateModeControls();

    QCOMPARE(form.OfflineButton->text(), offlineCaption);
    QCOMPARE(form.ConnectButton->text(), connectCaption);
    const QStringList names{QStringLiteral("ModelBox"),
                            QStringLiteral("RevisionBox"),
                            QStringLiteral("LoadDefaultButton"),
                            QStringLiteral("LoadConfigButton"),
                            QStringLiteral("SaveConfigButtonNew"),
                            QStringLiteral("UploadButton"),
                            QStringLiteral("DownloadButton"),
                            QStringLiteral("ConnectButton"),
                            QStringLiteral("CommunicButton"),
                            QStringLiteral("RestartButton"),
                            QStringLiteral("LogdataButton"),
                            QStringLiteral("OfflineButton"),
                            QStringLiteral("FactoryConfigButton"),
                            QStringLiteral("SaveDefaultButton"),
                            QStringLiteral("RefeshButton"),
                            QStringLiteral("ClearTotalButton")};
    // Guards the table: a string of the wrong length would otherwise compare only in part and fail
    // with a confusing message.
    QCOMPARE(names.size(), enabled.size());
    QString actual;
    for (const QString& name : names) {
        const auto* control = form.findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        // isEnabledTo(parent) looks at the control's own enabled state and ignores its ancestors,
        // so a control on a hidden page still counts as enabled when the mode enables it.
        actual += control->isEnabledTo(control->parentWidget()) ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(actual, enabled);
}

// Expected visible captions in tab order: every model shows the six common pages, the outputs and
// Others; the R412 models add Linearization and the LP models add Datalogging.
void DarizFormTest::offlineModeEntersAndLeaves_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("tabs");

    const QStringList common{QStringLiteral("HOME"),    QStringLiteral("Runtime Values"),
                             QStringLiteral("Total"),   QStringLiteral("Flow Rate"),
                             QStringLiteral("Display"), QStringLiteral("Flowmeter")};
    const QStringList outputs{QStringLiteral("Analog Output"), QStringLiteral("Pulse Output"),
                              QStringLiteral("Modbus")};
    const QString lin = QStringLiteral("Linearization");
    const QString log = QStringLiteral("Datalogging");
    const QString others = QStringLiteral("Others");
    QTest::newRow("R410-A") << QStringLiteral("R410-A") << common + outputs + QStringList{others};
    QTest::newRow("R410-A-LP") << QStringLiteral("R410-A-LP") << common + outputs + QStringList{log, others};
    QTest::newRow("R412-A") << QStringLiteral("R412-A") << common + QStringList{lin} + outputs + QStringList{others};
    QTest::newRow("R412-A-LP") << QStringLiteral("R412-A-LP")
                               << common + QStringList{lin} + outputs + QStringList{log, others};
}

// A default file saved while offline is read back on the next offline entry, overwriting whatever
// the parameter store held.
void DarizFormTest::offlineSelectionLoadsTheModelsDefaultFile() {
    TDarizForm form(m_dialogs, environment());
    ParameterValues& values = form.parameterPages().store();
    const QString kFactor = QStringLiteral("TotalKFactorEdit");
    form.ModelBox->setCurrentText(QStringLiteral("R410-A"));

    // Entering offline with R410-A names the default config R410-A_000000; the file is expected to
    // exist in m_folder afterwards.
    form.OfflineButtonClick();
    const QString defaultFile = QDir(m_folder.path()).filePath(QStringLiteral("R410-A_000000_dft.ini"));
    QVERIFY2(QFile::exists(defaultFile), "the first offline selection creates the model's default file");
    values.setText(ParameterKey::fromName(kFactor), QStringLiteral("777"));
    // Saves the store, with the key factor at 777, over the model's default file.
    QVERIFY(form.configurationFiles().SaveDefaultFile(form.DefaultConfigName));

    // Second click leaves offline mode, third enters it again; in between the store is changed to
    // 1 so the final value can only be 777 if the default file was loaded.
    form.OfflineButtonClick();
    values.setText(ParameterKey::fromName(kFactor), QStringLiteral("1"));
    form.OfflineButtonClick();
    QCOMPARE(values.text(ParameterKey::fromName(kFactor)), QStringLiteral("777"));
}

// Leaving offline mode takes away a Save/Export dialog left open from offline mode.
void DarizFormTest::leavingOfflineModeClosesTheSaveExportDialog() {
    TDarizForm form(m_dialogs, environment());
    form.ModelBox->setCurrentText(QStringLiteral("R410-A"));
    form.OfflineButtonClick();
    form.SaveConfigButtonNew->click();
    // QPointer turns null if the dialog is deleted rather than hidden; both outcomes pass below.
    QPointer<TSaveExportForm> saveExport = form.findChild<TSaveExportForm*>();
    QVERIFY(saveExport && saveExport->isVisible());

    form.OfflineButtonClick();
    // Polls because the dialog may go away only after further event processing.
    QTRY_VERIFY(!saveExport || !saveExport->isVisible());
}

// Runs on a shown, exposed window with real mouse clicks so the tab bar has real geometry for the
// width check.
void DarizFormTest::offlineModeEntersAndLeaves() {
    QFETCH(QString, model);
    QFETCH(QStringList, tabs);

    ScriptedOperatorDialogs dialogs;
    TDarizForm form(dialogs, environment());
    form.FormCreate();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ModelBox->setCurrentText(model);

    QTest::mouseClick(form.OfflineButton, Qt::LeftButton);
    QCOMPARE(form.DeviceMode, 0);
    // The name is the model, an underscore and a six-digit revision; offline uses revision 0,
    // giving e.g. "R412-A_000000".
    QCOMPARE(form.DefaultConfigName, model + QStringLiteral("_000000"));
    QCOMPARE(visibleTabCaptions(form), tabs);
    // Every shown tab fits the window's width: no scroll arrows hide the last pages.
    QVERIFY(form.PageControl1->tabBar()->sizeHint().width() <= form.PageControl1->width());
    QCOMPARE(form.PageControl1->currentWidget(), form.page(home));
    QCOMPARE(form.OfflineButton->text(), QStringLiteral("Leave &offline configuration"));
    // While offline the model cannot be changed; FactoryConfigButton is available only in this
    // mode among the two checked here.
    QVERIFY(!form.ModelBox->isEnabled());
    QVERIFY(form.FactoryConfigButton->isEnabled());

    QTest::mouseClick(form.OfflineButton, Qt::LeftButton);
    // Leaving restores the start state: no device, empty default name, only HOME.
    QCOMPARE(form.DeviceMode, -1);
    QCOMPARE(form.DefaultConfigName, QString());
    QCOMPARE(visibleTabCaptions(form), QStringList{QStringLiteral("HOME")});
    QCOMPARE(form.OfflineButton->text(), QStringLiteral("Enter &offline configuration"));
    QVERIFY(form.ModelBox->isEnabled());
    QVERIFY(!form.FactoryConfigButton->isEnabled());
    QVERIFY(problemsText(dialogs).isEmpty());
}

// Pressing OfflineButton with no model asks exactly one scripted question, answered Ok, and leaves
// the form in its no-device state.
void DarizFormTest::offlineWithoutModelAsks() {
    ScriptedOperatorDialogs dialogs;
    // The text, caption, lack of icon and single Ok button must all match; any other question
    // shows up among the dialogs' problems.
    dialogs.expectMessage(
        MessageRequest{.text = QStringLiteral("You have not selected a device for offline configuration."),
                       .caption = QStringLiteral("Please select device"),
                       .icon = DialogIcon::None,
                       .buttons = DialogButton::Ok},
        DialogButton::Ok);
    TDarizForm form(dialogs, environment());
    form.FormCreate();

    form.OfflineButton->click();
    QCOMPARE(form.DeviceMode, -1);
    QCOMPARE(form.DefaultConfigName, QString());
    QCOMPARE(visibleTabCaptions(form), QStringList{QStringLiteral("HOME")});
    QCOMPARE(form.OfflineButton->text(), QStringLiteral("Enter &offline configuration"));
    QVERIFY(form.ModelBox->isEnabled());
    QVERIFY2(problemsText(dialogs).isEmpty(), qPrintable(problemsText(dialogs)));
}

// visibleTabs counts the pages each model shows: 10 for R410-A, 11 for R412-A and R410-A-LP, 12
// for R412-A-LP, and 1 (HOME) for any name that is not an exact match. The version becomes six
// zero-padded digits, so 42 gives "_000042", 10203 gives "_010203" and 999999 stays "_999999".
void DarizFormTest::selectModel_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("defaultConfigName");
    QTest::addColumn<int>("visibleTabs");

    QTest::newRow("R412-A version 42") << QStringLiteral("R412-A") << 42 << true << QStringLiteral("R412-A_000042")
                                       << 11;
    QTest::newRow("R412-A version 0") << QStringLiteral("R412-A") << 0 << true << QStringLiteral("R412-A_000000") << 11;
    QTest::newRow("R410-A version 10203")
        << QStringLiteral("R410-A") << 10203 << true << QStringLiteral("R410-A_010203") << 10;
    QTest::newRow("R410-A-LP six digits")
        << QStringLiteral("R410-A-LP") << 999999 << true << QStringLiteral("R410-A-LP_999999") << 11;
    QTest::newRow("R412-A-LP") << QStringLiteral("R412-A-LP") << 7 << true << QStringLiteral("R412-A-LP_000007") << 12;
    // Case, surrounding blanks and a bare prefix all make the model unknown: SelectModel returns
    // false, clears DefaultConfigName and hides every page but HOME.
    QTest::newRow("lower case") << QStringLiteral("r410-a") << 0 << false << QString() << 1;
    QTest::newRow("trailing blank") << QStringLiteral("R410-A ") << 0 << false << QString() << 1;
    QTest::newRow("leading blank") << QStringLiteral(" R412-A") << 0 << false << QString() << 1;
    QTest::newRow("prefix only") << QStringLiteral("R410") << 0 << false << QString() << 1;
    QTest::newRow("empty") << QString() << 0 << false << QString() << 1;
}

void DarizFormTest::selectModel() {
    QFETCH(QString, model);
    QFETCH(int, version);
    QFETCH(bool, known);
    QFETCH(QString, defaultConfigName);
    QFETCH(int, visibleTabs);

    TDarizForm form(m_dialogs, environment());
    // Start from the largest page set with another page active, so hiding and the return to HOME both show.
    QVERIFY(form.SelectModel(QStringLiteral("R412-A-LP"), 1));
    form.setActivePage(QStringLiteral("LogParamSheet"));
    QCOMPARE(form.PageControl1->currentWidget(), form.page(QStringLiteral("LogParamSheet")));

    // Returns whether the model was known.
    QCOMPARE(form.SelectModel(model, version), known);
    QCOMPARE(form.DefaultConfigName, defaultConfigName);
    QCOMPARE(visibleTabCaptions(form).size(), visibleTabs);
    // Known or not, HOME ends up visible, current and highlighted.
    QVERIFY(form.isPageVisible(home));
    QCOMPARE(form.PageControl1->currentWidget(), form.page(home));
    QVERIFY(form.isPageHighlighted(home));
}

// The highlight follows the tab the operator clicks; selecting a model adds HOME to it.
void DarizFormTest::tabHighlightFollowsOperator() {
    TDarizForm form(m_dialogs, environment());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SelectModel(QStringLiteral("R412-A"), 0);
    QCOMPARE(highlightedPages(form), QStringList{home});

    QTabBar* tabs = form.PageControl1->tabBar();
    const int total = form.PageControl1->indexOf(form.page(QStringLiteral("TotalSheet")));
    // Clicks the centre of the Total tab's rectangle on the real tab bar, as an operator would.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(total).center());
    QCOMPARE(form.PageControl1->currentIndex(), total);
    QCOMPARE(highlightedPages(form), QStringList{QStringLiteral("TotalSheet")});
    // A valid tab text colour is how the highlight shows on the tab bar.
    QVERIFY(tabs->tabTextColor(total).isValid());

    // Selecting a model highlights HOME but leaves the page that was active highlighted too.
    form.SelectModel(QStringLiteral("R412-A"), 0);
    QCOMPARE(highlightedPages(form), (QStringList{home, QStringLiteral("TotalSheet")}));

    // Moving from Total back to HOME by two clicks clears the highlight of each page left, so only
    // HOME stays highlighted.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(total).center());
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    QCOMPARE(highlightedPages(form), QStringList{home});
    // An invalid colour means the tab is back to the default text colour.
    QVERIFY(!tabs->tabTextColor(total).isValid());
}

// Pages hidden for the model can be reached neither by setActivePage nor by Ctrl+Tab.
void DarizFormTest::hiddenPagesCannotBeReached() {
    TDarizForm form(m_dialogs, environment());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SelectModel(QStringLiteral("R410-A"), 0);

    // R410-A hides Linearization; the request is refused and HOME stays current.
    form.setActivePage(QStringLiteral("LinearisationSheet"));
    QCOMPARE(form.PageControl1->currentWidget(), form.page(home));

    QSet<QString> reached;
    // Twice the page count (24 steps) cycles Ctrl+Tab round the visible tabs more than once, so
    // every reachable page is collected.
    for (int step = 0; step < 2 * form.PageControl1->count(); ++step) {
        QTest::keyClick(form.PageControl1, Qt::Key_Tab, Qt::ControlModifier);
        reached.insert(form.PageControl1->currentWidget()->objectName());
    }
    // 10 is the number of pages R410-A shows, so every visible page was reached and no hidden one.
    QCOMPARE(reached.size(), 10);
    QVERIFY(!reached.contains(QStringLiteral("LinearisationSheet")));
    QVERIFY(!reached.contains(QStringLiteral("LogParamSheet")));
}

// With the status bar 752 wide (checked in aboutHit), the about panel starts at x = 670: 670 opens
// the box and 669 does not. The last two rows show that the point of release, not of the press,
// decides.
void DarizFormTest::aboutHit_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("opens");

    QTest::newRow("on the about panel") << QPoint(700, 17) << QPoint(700, 17) << true;
    QTest::newRow("first pixel of the about panel") << QPoint(670, 1) << QPoint(670, 1) << true;
    QTest::newRow("last pixel left of it") << QPoint(669, 17) << QPoint(669, 17) << false;
    QTest::newRow("device panel") << QPoint(10, 17) << QPoint(10, 17) << false;
    QTest::newRow("pressed on about, released on status") << QPoint(700, 17) << QPoint(400, 17) << false;
    QTest::newRow("pressed on status, released on about") << QPoint(400, 17) << QPoint(720, 17) << true;
}

void DarizFormTest::aboutHit() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(bool, opens);

    TDarizForm form(m_dialogs, environment());
    // A fixed version text so the about box's Label2 can be compared exactly.
    form.VersionText = QStringLiteral("Version: 1.2 (build: 0.3)");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* bar = form.findChild<StatusPanelBar*>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    // The size is pinned so the fixed x positions of aboutHit_data fall on the intended panels.
    QCOMPARE(bar->size(), QSize(752, 35));

    AboutBoxSeen seen;
    // Armed before the events, so the timer is queued when the release opens the modal box.
    closeAboutBoxWhenOpen(seen);
    sendMouse(bar, QEvent::MouseButtonPress, press);
    // A move at the midpoint, e.g. 550 for a press at 700 and a release at 400, then one at the
    // release point.
    sendMouse(bar, QEvent::MouseMove, (press + release) / 2);
    sendMouse(bar, QEvent::MouseMove, release);
    sendMouse(bar, QEvent::MouseButtonRelease, release);
    // Runs the queued timer when no box opened, so the lambda never outlives seen.
    QCoreApplication::processEvents();

    QCOMPARE(seen.opened, opens);
    // AboutHit mirrors whether the release opened the box.
    QCOMPARE(form.AboutHit, opens);
    if (opens) {
        // Opened from the status bar the box is an about box: not in splash mode, no timer
        // running, titled with the window caption and showing VersionText.
        QVERIFY(!seen.splashMode);
        QVERIFY(!seen.timerRan);
        QCOMPARE(seen.title, QStringLiteral("Duzozar"));
        QCOMPARE(seen.version, QStringLiteral("Version: 1.2 (build: 0.3)"));
    }
    // The box is deleted once it closes, leaving no TStartUpForm child behind.
    QVERIFY(form.findChildren<TStartUpForm*>().isEmpty());
}

// Each row clicks one part of the about box: a named label, or the frame at (2, 2) of the box
// itself.
void DarizFormTest::aboutBoxClosesOnAnyClick_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at");
    // An empty target is the box itself; a null point is the target's centre.
    QTest::newRow("picture") << QStringLiteral("Image1") << QPoint();
    QTest::newRow("version") << QStringLiteral("Label2") << QPoint();
    QTest::newRow("top spacer") << QStringLiteral("Label3") << QPoint();
    QTest::newRow("frame") << QString() << QPoint(2, 2);
}

void DarizFormTest::aboutBoxClosesOnAnyClick() {
    QFETCH(QString, target);
    QFETCH(QPoint, at);

    TDarizForm form(m_dialogs, environment());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool opened = false;
    bool closed = false;
    // The lambda runs inside the modal box's event loop started by StatusBar1Click.
    QTimer::singleShot(0, [&] {
        QPointer<TStartUpForm> box = qobject_cast<TStartUpForm*>(QApplication::activeModalWidget());
        if (!box)
            return;
        opened = true;
        QWidget* clicked = box.data();
        if (!target.isEmpty())
            clicked = box->findChild<QLabel*>(target);
        QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, at);
        closed = !box->isVisible();
        // A box that stayed open is closed here so the modal loop ends and the test fails on its
        // checks instead of waiting.
        if (!closed)
            box->close();
    });
    // Calls the handlers directly: the move puts the pointer at x = 700, over the about panel, and
    // the click opens the box there.
    form.StatusBar1MouseMove(700, 10);
    form.StatusBar1Click();
    QVERIFY(opened);
    QVERIFY(closed);
}

// F1 opens the same about box as the status panel, in about mode with the set version.
void DarizFormTest::aboutBoxOpensWithF1() {
    TDarizForm form(m_dialogs, environment());
    form.VersionText = QStringLiteral("Version: 1.2 (build: 0.3)");
    form.show();
    // The window must be active for the key to reach it.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    AboutBoxSeen seen;
    closeAboutBoxWhenOpen(seen);
    QTest::keyClick(&form, Qt::Key_F1);
    QCoreApplication::processEvents();

    QVERIFY(seen.opened);
    QVERIFY(!seen.splashMode);
    QCOMPARE(seen.version, QStringLiteral("Version: 1.2 (build: 0.3)"));
    QVERIFY(form.findChildren<TStartUpForm*>().isEmpty());
}

// The window's own buttons (transfer and file buttons, HOME and runtime pages) can be pressed with Alt and a letter
// of their own, whatever the mode's captions.
void DarizFormTest::buttonsHaveTheirOwnMnemonics() {
    TDarizForm form(m_dialogs, environment());
    const QPushButton* buttons[] = {form.DownloadButton,      form.UploadButton,        form.LoadConfigButton,
                                    form.LoadDefaultButton,   form.SaveConfigButtonNew, form.OfflineButton,
                                    form.FactoryConfigButton, form.SaveDefaultButton,   form.ConnectButton,
                                    form.ModbusButton,        form.RestartButton,       form.LogdataButton,
                                    form.CommunicButton,      form.RefeshButton,        form.ClearTotalButton};
    // Captions change with the mode (Enter/Leave offline, Connect/Release), so uniqueness is
    // checked in each of the three modes: none, offline and connected.
    for (const qint32 mode : {-1, 0, 1234567}) {
        form.DeviceMode = mode;
        form.UpdateModeControls();
        // Maps each mnemonic to the first caption using it, so a clash names both buttons.
        QHash<QKeySequence, QString> owners;
        for (const QPushButton* button : buttons) {
            // QKeySequence::mnemonic yields Alt plus the letter after '&', or an empty sequence
            // when the caption has none.
            const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(button->text()));
            QVERIFY2(!owners.contains(mnemonic),
                     qPrintable(button->text() + QStringLiteral(" and ") + owners.value(mnemonic)));
            owners.insert(mnemonic, button->text());
        }
    }

    form.DeviceMode = -1;
    form.UpdateModeControls();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Alt+P is the mnemonic of "&Port Setup", so it opens the port setup dialog.
    QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
    // Polled because the dialog may become visible only after further events.
    QTRY_VERIFY(form.Modbus1->ModConfigForm()->isVisible());
    // Hidden so the dialog does not stay on screen after the slot.
    form.Modbus1->ModConfigForm()->hide();
}

void DarizFormTest::statusPanelsAreWritable() {
    TDarizForm form(m_dialogs, environment());
    form.setStatusPanelText(1, QStringLiteral(" Status: values need to be read"));
    // Only panels 0 to 2 exist: writing panel 3 changes nothing and reading it gives an empty
    // string.
    form.setStatusPanelText(3, QStringLiteral("ignored"));
    QCOMPARE(form.statusPanelText(1), QStringLiteral(" Status: values need to be read"));
    QCOMPARE(form.statusPanelText(3), QString());
    QCOMPARE(form.statusPanelText(2), QStringLiteral("About..."));
    QVERIFY(!form.StatusBar1->isPanelTextCut(1));

    // A status longer than its panel is shown shortened and offered in full as the panel's tooltip.
    const QString longStatus = QStringLiteral(" Status: values were not read correctly from the device. Please re-read "
                                              "the values.");
    form.setStatusPanelText(1, longStatus);
    // The stored text stays whole even though the panel shows it cut.
    QCOMPARE(form.statusPanelText(1), longStatus);
    QVERIFY(form.StatusBar1->isPanelTextCut(1));
    // x = 310 falls in the status panel and x = 700 in the about panel.
    QCOMPARE(form.StatusBar1->panelAt(310), 1);
    QCOMPARE(form.StatusBar1->panelAt(700), 2);

    // The statuses of the operations beside the device panels they go with show whole: a long status takes the room
    // a shorter device text leaves.
    const struct {
        const char* device;
        const char* status;
    } whole[] = {
        {" Current device: 0001234/R412-A-LP/03:01:05",
         " Status: operator values were read correctly from the device."},
        {" Current device: 0001234/R412-A-LP/03:01:05",
         " Status: values need to be read from or written to the device"},
        {" Current Device: no device connected",
         " Status: port settings file not read (Permission denied); it is kept"},
    };
    // Each pair is written device first, then status, and neither panel nor the about panel may
    // end up cut.
    for (const auto& w : whole) {
        form.setStatusPanelText(0, QString::fromLatin1(w.device));
        form.setStatusPanelText(1, QString::fromLatin1(w.status));
        QVERIFY2(!form.StatusBar1->isPanelTextCut(0), w.device);
        QVERIFY2(!form.StatusBar1->isPanelTextCut(1), w.status);
        QVERIFY(!form.StatusBar1->isPanelTextCut(2));
    }
}

// FormCreate leaves the port setup at its presets (9600, RTU, 20); the settings file is read only
// when the window is first shown, and written back when it closes.
void DarizFormTest::portSettingsLoadOnFirstShowAndSaveOnClose() {
    const FormEnvironment files = environment();
    QFile settings(files.settingsFilePath);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Modbus]\r\nSpeed=19200\r\nProtocol=ASCII\r\n");
    settings.close();

    TDarizForm form(m_dialogs, files);
    form.FormCreate();
    TModConfigForm* portSetup = form.Modbus1->ModConfigForm();
    QCOMPARE(portSetup->windowTitle(), QStringLiteral("Port Setup"));
    QCOMPARE(portSetup->ComSpeedComboBox->currentText(), QStringLiteral("9600"));
    QVERIFY(portSetup->IsRtu());
    QCOMPARE(portSetup->RTUEdit->text(), QStringLiteral("20"));

    form.show();
    QCOMPARE(portSetup->ComSpeedComboBox->currentText(), QStringLiteral("19200"));
    QVERIFY(!portSetup->IsRtu());

    // Changes the speed so the saved file differs from what was read; the file must then hold
    // Speed=4800 and still Protocol=ASCII from the load.
    portSetup->SetSpeed(2);
    // The port setup still on screen does not keep the program: the window says it has closed for good.
    portSetup->show();
    // Closing the window must emit closed once even with the port setup still visible.
    QSignalSpy closed(&form, &TDarizForm::closed);
    form.close();
    QCOMPARE(closed.count(), 1);
    // The same QFile object, closed after writing, is reopened for reading what the form saved.
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray saved = settings.readAll();
    QVERIFY2(saved.contains("\r\nSpeed=4800\r\n"), saved.constData());
    QVERIFY2(saved.contains("\r\nProtocol=ASCII\r\n"), saved.constData());
}

// A value the settings file holds but the port setup cannot take is named with the value used instead.
void DarizFormTest::portSettingsNotTakenAreNamedInTheStatus() {
    // Three values the port setup cannot take: an unknown protocol, a timeout out of range and an
    // unknown key.
    writeSettingsFile("[Modbus]\r\nProtocol=zzz\r\nTimeout=-7\r\nTries=0\r\n");
    TDarizForm form(m_dialogs, environment());
    form.FormCreate();
    form.show();
    const TModConfigForm* portSetup = form.Modbus1->ModConfigForm();
    // Fallbacks: ASCII for the protocol and 500 for the timeout.
    QVERIFY(!portSetup->IsRtu());
    QCOMPARE(portSetup->ResponseEdit->text(), QStringLiteral("500"));
    // Each rejected entry is named in the status panel together with the value used or the fact it
    // is ignored, joined by semicolons.
    QCOMPARE(form.statusPanelText(1),
             QStringLiteral(" Status: port settings file: Protocol=zzz is neither RTU nor ASCII; ASCII is used; "
                            "Timeout=-7 is not a number from 1 to 9999; 500 is used; Tries=0 is no setting of "
                            "[Modbus] (Port, Protocol, Speed, Databits, Parity, Stopbits, Retries, TimeOut, "
                            "RTUTimeOut, FastReplies) and is ignored"));
}

// With no settings file at all, showing the window keeps every port preset and asks nothing.
void DarizFormTest::portPresetsHoldWithoutSettingsFile() {
    FormEnvironment files = environment();
    files.settingsFilePath = QDir(m_folder.path()).filePath(QStringLiteral("absent.ini"));
    // Guards the premise, since m_folder is shared between slots.
    QVERIFY(!QFile::exists(files.settingsFilePath));

    TDarizForm form(m_dialogs, files);
    form.FormCreate();
    form.show();
    const TModConfigForm* portSetup = form.Modbus1->ModConfigForm();
    QCOMPARE(portSetup->ComSpeedComboBox->currentText(), QStringLiteral("9600"));
    QCOMPARE(portSetup->ComDatabitsComboBox->currentText(), QStringLiteral("8 bits"));
    QCOMPARE(portSetup->ComParityComboBox->currentText(), QStringLiteral("None"));
    QCOMPARE(portSetup->ComStopbitsComboBox->currentText(), QStringLiteral("1 bit"));
    QVERIFY(portSetup->IsRtu());
    QCOMPARE(portSetup->RTUEdit->text(), QStringLiteral("20"));
}

// The settings file that duzozar-cli reads in its own test: COM1 of [Ports] is the simulator, and the window opens it.
void DarizFormTest::portsMappingOfTheSettingsFileOpensTheSimulator() {
    const QDir folder(m_folder.path());
    const QString link = folder.filePath(QStringLiteral("instrument"));
    SimulatorProcess simulator;
    QString error;
    // DUZOZAR_SIM_PROGRAM is a build-time macro holding the simulator's path; the simulator serves
    // at link with serial number 1234567 and reports any start failure in error.
    QVERIFY2(simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), link,
                             {QStringLiteral("--serial"), QStringLiteral("1234567")}, error),
             qPrintable(error));
    FormEnvironment files = environment();
    files.settingsFilePath = folder.filePath(QStringLiteral("simulator.ini"));
    QFile settings(files.settingsFilePath);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // [Ports] maps COM1 to the simulator's link and [Modbus] picks COM1; the path is encoded with
    // QFile::encodeName so it reads back as the same file name.
    settings.write("[Ports]\r\nCOM1=" + QFile::encodeName(link) + "\r\n[Modbus]\r\nPort=COM1\r\n");
    settings.close();

    TDarizForm form(m_dialogs, files);
    form.FormCreate();
    form.show();

    const TModConfigForm* portSetup = form.Modbus1->ModConfigForm();
    QCOMPARE(portSetup->ComPortComboBox->currentText(), QStringLiteral("COM1"));
    // The port box shows the name COM1 and keeps the mapped path in its tooltip role.
    QCOMPARE(portSetup->ComPortComboBox->currentData(Qt::ToolTipRole).toString(), link);
    TModThread* thread = form.Modbus1->ModThread();
    QVERIFY(thread->isPortOpen());
    std::uint8_t serial[3] = {};
    // Reads three registers from the device's bus address into serial; 0 is the expected result
    // code.
    QCOMPARE(thread->ReadRegisters(serial, form.Modbus1->GetBusAddress(), 165, 3), 0);
    // The three bytes are joined low byte first: 1234567 is 0x12D687, so serial holds 0x87, 0xD6,
    // 0x12.
    QCOMPARE(serial[0] | serial[1] << 8 | serial[2] << 16, 1234567);
    form.close();
}

// A PC whose first serial port (a console, say) opens: the operator's settings name another port, and the window
// opens that one only, never the first port before the settings are read.
void DarizFormTest::onlyThePortOfTheSettingsIsOpened() {
    // A fake serial tree with one UART, ttyS0, whose device is the console pseudo-terminal, so the
    // first port opens; the instrument pseudo-terminal is reached only through [Ports].
    FakeSerialTree tree;
    PtyPair console;
    PtyPair instrument;
    QVERIFY(tree.isValid() && console.isValid() && instrument.isValid());
    tree.addUart(QStringLiteral("ttyS0"), 4);
    tree.attachDevice(QStringLiteral("ttyS0"), console.slavePath());
    FormEnvironment files = environment();
    files.portRoots = tree.roots();
    QFile settings(files.settingsFilePath);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // COM2 is mapped to the instrument, and [Modbus] names COM2.
    settings.write("[Ports]\r\nCOM2=" + QFile::encodeName(instrument.slavePath()) + "\r\n[Modbus]\r\nPort=COM2\r\n");
    settings.close();

    TDarizForm form(m_dialogs, files);
    form.FormCreate();
    TModThread* thread = form.Modbus1->ModThread();
    // No port is open after FormCreate; the port named in the settings opens only when the window
    // is shown.
    QVERIFY(!thread->isPortOpen());
    form.show();
    QVERIFY(thread->isPortOpen());
    QCOMPARE(thread->portNumber(), 2);
    form.close();

    // Without a port in the settings, the first port that opens is taken, as on a first run.
    QVERIFY(QFile::remove(files.settingsFilePath));
    TDarizForm firstRun(m_dialogs, files);
    firstRun.FormCreate();
    firstRun.show();
    QVERIFY(firstRun.Modbus1->ModThread()->isPortOpen());
    QCOMPARE(firstRun.Modbus1->ModThread()->portNumber(), 1);
    firstRun.close();
}

QTEST_MAIN(DarizFormTest)
#include "DarizFormTest.moc"
