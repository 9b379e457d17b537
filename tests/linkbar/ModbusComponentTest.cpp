#include "ModbusComponent.h"

#include "BusMonitorForm.h"
#include "DarkPalette.h"
#include "DropDownComboBox.h"
#include "FakeSerialTree.h"
#include "ImageList.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "PosixSerialLine.h"
#include "ScriptedOperatorDialogs.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Marker colours of the test's lamp pictures, so a picture drawn can be told from the ellipse drawn.
const QColor imageMarkers[4] = {QColor(0, 0, 128), QColor(0, 128, 128), QColor(128, 0, 128), QColor(128, 128, 0)};
const QColor black(0, 0, 0);
const QColor lime(0, 255, 0);
const QColor yellow(255, 255, 0);
const QColor red(255, 0, 0);

int entriesIn(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

// COM1 is a device node that is no tty (it never opens), COM2 a pseudo-terminal that nobody answers.
class ModbusComponentTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithItsDefaultsAndNoPortOpen();
    void mainWindowPropertiesOpenTheFirstPortThatOpens();
    void lampColoursByStateAndResult_data();
    void lampColoursByStateAndResult();
    void busAddressComesFromTheDialog();
    void setupMenuShowsAndRestoresTheDialog();
    void busMonitorOpensFromTheMenuAndFromThePortSetup();
    void lampsStandOutOnLightAndDarkBars();
    void threadMovesToAnotherBar();
    void destructionClosesThePortAndEndsTheWorker();

private:
    std::unique_ptr<TModbus> createBar(bool customThread = false);
    // The colour at the centre of what ModbusDrawPanel paints into a panel of 19 x 20.
    QColor lampPixel(TModbus& bar, bool picture);

    std::unique_ptr<FakeSerialTree> m_tree;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<ScriptedOperatorDialogs> m_dialogs;
};

void ModbusComponentTest::init() {
    m_tree = std::make_unique<FakeSerialTree>();
    m_pty = std::make_unique<PtyPair>();
    m_dialogs = std::make_unique<ScriptedOperatorDialogs>();
    QVERIFY(m_tree->isValid() && m_pty->isValid());
    m_tree->addUsbAdapter(QStringLiteral("ttyUSB0"), 2, {}, {}, {});
    m_tree->addUsbAdapter(QStringLiteral("ttyUSB1"), 2, {}, {}, {});
    m_tree->attachDevice(QStringLiteral("ttyUSB1"), m_pty->slavePath());
}

void ModbusComponentTest::cleanup() {
    QVERIFY2(m_dialogs->problems().isEmpty(), qPrintable(m_dialogs->problems().join(u'\n')));
    m_dialogs.reset();
    m_pty.reset();
    m_tree.reset();
}

std::unique_ptr<TModbus> ModbusComponentTest::createBar(bool customThread) {
    return std::make_unique<TModbus>(*m_dialogs, nullptr,
                                     ModbusBarOptions{.customThread = customThread, .portRoots = m_tree->roots()});
}

QColor ModbusComponentTest::lampPixel(TModbus& bar, bool picture) {
    QImage canvas(19, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    bar.ModbusDrawPanel(painter, 0, canvas.rect());
    painter.end();
    // A picture is centred in the panel; the ellipse's centre lies 2 pixels right of the panel's centre.
    return picture ? canvas.pixelColor(9, 10) : canvas.pixelColor(9 + 2, 10);
}

void ModbusComponentTest::startsWithItsDefaultsAndNoPortOpen() {
    const std::unique_ptr<TModbus> bar = createBar();

    QCOMPARE(bar->panelCount(), 4);
    QCOMPARE(QList<int>({bar->panelWidth(0), bar->panelWidth(1), bar->panelWidth(2), bar->panelWidth(3)}),
             QList<int>({17, 40, 150, 50}));
    QCOMPARE(bar->panelText(0), QStringLiteral("0"));
    QCOMPARE(bar->panelText(2), QStringLiteral("ModMaster: Port not opened"));
    QCOMPARE(bar->panelText(3), QStringLiteral("Last Result: None"));
    QVERIFY(!bar->AutoPort());
    QVERIFY(bar->ModThread() != nullptr);
    QCOMPARE(bar->ModThread()->owner(), bar.get());
    QCOMPARE(bar->ModConfigForm()->thread(), bar->ModThread());
    QVERIFY(!bar->ModThread()->isPortOpen());
    QVERIFY(bar->ModConfigForm()->BusAddressEdit->isHidden());
    QCOMPARE(bar->LampColour(), black);
}

void ModbusComponentTest::mainWindowPropertiesOpenTheFirstPortThatOpens() {
    const std::unique_ptr<TModbus> bar = createBar();
    ImageList lamps(QSize(16, 16));

    bar->LoadMainWindowProperties(&lamps);

    QCOMPARE(bar->height(), 20);
    QCOMPARE(QList<int>({bar->panelWidth(0), bar->panelWidth(1), bar->panelWidth(2), bar->panelWidth(3)}),
             QList<int>({19, 40, 200, 50}));
    QVERIFY(bar->AutoPort());
    QVERIFY(bar->ModThread()->isPortOpen());
    QCOMPARE(bar->ModThread()->portNumber(), 2);
    QCOMPARE(bar->ModConfigForm()->ComPortComboBox->currentText(), QStringLiteral("COM2"));
    QCOMPARE(bar->ModConfigForm()->comportStatusText(0), QStringLiteral("Status: Connected."));
    QCOMPARE(bar->panelText(2), QStringLiteral("ModMaster: Idle"));
    QCOMPARE(bar->panelText(3), QStringLiteral("Last Result: None"));
    QCOMPARE(bar->LampColour(), lime);
    QVERIFY(!bar->ModConfigForm()->BusAddressEdit->isHidden());
    QCOMPARE(bar->GetBusAddress(), 1);
    QCOMPARE(bar->Images(), &lamps);
}

void ModbusComponentTest::lampColoursByStateAndResult_data() {
    QTest::addColumn<int>("imageCount");
    QTest::newRow("four pictures") << 4;
    QTest::newRow("three pictures: red is drawn") << 3;
    QTest::newRow("no picture list") << -1;
}

void ModbusComponentTest::lampColoursByStateAndResult() {
    QFETCH(int, imageCount);
    ImageList lamps(QSize(16, 16));
    for (int i = 0; i < imageCount; ++i) {
        QPixmap picture(16, 16);
        picture.fill(imageMarkers[i]);
        lamps.add(picture);
    }
    const auto expected = [imageCount](int index, const QColor& lamp) {
        return index < imageCount ? imageMarkers[index] : lamp;
    };
    const auto check = [&](TModbus& bar, int index, const QColor& lamp, const char* when) {
        const QColor seen = lampPixel(bar, index < imageCount);
        if (seen != expected(index, lamp) || bar.brushColour() != lamp)
            return QStringLiteral("%1: painted %2, brush %3")
                .arg(QLatin1String(when), seen.name(), bar.brushColour().name());
        return QString();
    };

    const std::unique_ptr<TModbus> threadless = createBar(true);
    threadless->SetImages(imageCount < 0 ? nullptr : &lamps);
    QCOMPARE(check(*threadless, 0, black, "no thread"), QString());

    const std::unique_ptr<TModbus> bar = createBar();
    bar->SetImages(imageCount < 0 ? nullptr : &lamps);
    QCOMPARE(check(*bar, 0, black, "port not opened"), QString());
    bar->SetAutoPort(true);
    QCOMPARE(check(*bar, 1, lime, "idle, no transaction yet"), QString());

    // Nobody answers on the pseudo-terminal: one try, looked at while the link waits for the reply. The time-out of
    // seconds, here and for the answered transaction below, only keeps a busy machine from missing the moment.
    bar->ModConfigForm()->SetTries(1);
    bar->ModConfigForm()->SetResponseTimeOut(2000);
    QString during = QStringLiteral("not looked at");
    QTimer look;
    connect(&look, &QTimer::timeout, bar.get(), [&] {
        if (bar->ModThread()->linkState() != lsReceiving)
            return;
        look.stop();
        during = check(*bar, 2, yellow, "during the transaction");
    });
    look.start(10);
    QCOMPARE(bar->ModThread()->ReadRegisters(nullptr, bar->GetBusAddress(), 2, 4), 2);
    QCOMPARE(during, QString());
    QCOMPARE(check(*bar, 3, red, "after a failed transaction"), QString());
    QCOMPARE(bar->panelText(1), QStringLiteral("1"));
    QCOMPARE(bar->panelText(3), QStringLiteral("Last Result: Response Timed Out"));

    // The next transaction is answered (ASCII, the link's own protocol): lime again, with the one attempt it took.
    // The answer comes once the request is out: after the failure the link first waits for the line to stay quiet.
    bool sent = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, bar.get(), [&] {
        if (!sent && bar->ModThread()->linkState() == lsReceiving)
            sent = m_pty->send(":01030400000000F8\r\n");
    });
    answer.start(10);
    QCOMPARE(bar->ModThread()->ReadRegisters(nullptr, bar->GetBusAddress(), 2, 4), 0);
    QVERIFY(sent);
    QCOMPARE(check(*bar, 1, lime, "after a successful transaction"), QString());
    QCOMPARE(bar->panelText(1), QStringLiteral("1"));
}

void ModbusComponentTest::busAddressComesFromTheDialog() {
    const std::unique_ptr<TModbus> threadless = createBar(true);
    QCOMPARE(threadless->ModConfigForm(), nullptr);
    threadless->SetBusAddress(5);
    QCOMPARE(threadless->GetBusAddress(), 1);

    const std::unique_ptr<TModbus> bar = createBar();
    bar->SetBusAddress(17);
    QCOMPARE(bar->GetBusAddress(), 17);
    QCOMPARE(bar->ModConfigForm()->BusAddressEdit->text(), QStringLiteral("17"));
    bar->SetBusAddress(0);
    QCOMPARE(bar->GetBusAddress(), 17);
}

void ModbusComponentTest::setupMenuShowsAndRestoresTheDialog() {
    const std::unique_ptr<TModbus> bar = createBar();
    bar->show();
    QCOMPARE(bar->popupMenu()->actions().size(), 2);
    QAction* setup = bar->popupMenu()->actions().first();
    QCOMPARE(setup->text(), QStringLiteral("&Modbus Setup"));
    TModConfigForm* form = bar->ModConfigForm();

    setup->trigger();
    QVERIFY(form->isVisible());
    form->showMinimized();
    QTRY_VERIFY(form->isMinimized());
    setup->trigger();
    QTRY_VERIFY(!form->isMinimized());
    QVERIFY(form->isVisible());
    form->CloseButton->click();
    QVERIFY(!form->isVisible());
}

void ModbusComponentTest::busMonitorOpensFromTheMenuAndFromThePortSetup() {
    std::unique_ptr<TModbus> bar = createBar();
    TModThread* thread = bar->ModThread();
    QCOMPARE(bar->BusMonitor(), nullptr);
    QCOMPARE(thread->frameObserver(), nullptr);
    bar->SetBusMonitorCapacity(50);

    QAction* monitor = bar->popupMenu()->actions().at(1);
    QCOMPARE(monitor->text(), QStringLiteral("&Bus monitor"));
    monitor->trigger();
    QPointer<TBusMonitorForm> opened = bar->BusMonitor();
    QVERIFY(opened && opened->isVisible());
    QCOMPARE(opened->windowTitle(), QStringLiteral("Bus monitor"));
    QCOMPARE(opened->log().capacity(), 50);
    QCOMPARE(thread->frameObserver(), opened.data());

    // From the port setup the open monitor comes to the front; there is never a second one.
    bar->ModConfigForm()->BusMonitorButton->click();
    QCOMPARE(bar->BusMonitor(), opened.data());
    QCOMPARE(bar->findChildren<TBusMonitorForm*>().size(), 1);

    // Closed, the monitor is gone and the link tells nobody of its frames.
    opened->close();
    QTRY_VERIFY(opened.isNull());
    QCOMPARE(bar->BusMonitor(), nullptr);
    QCOMPARE(thread->frameObserver(), nullptr);

    bar->ModConfigForm()->BusMonitorButton->click();
    opened = bar->BusMonitor();
    QVERIFY(opened && opened->isVisible());
    QCOMPARE(thread->frameObserver(), opened.data());
    // A bar that lets go of its thread takes the monitor off it too; destroyed with the monitor open, it
    // destroys the monitor first.
    TModThread* kept = thread;
    const std::unique_ptr<TModbus> other = createBar(true);
    other->SetModThread(kept);
    QCOMPARE(kept->frameObserver(), nullptr);
    QCOMPARE(opened->thread(), nullptr);
    bar.reset();
    QVERIFY(opened.isNull());
}

// The lamp carries the link's state; a black lamp on a dark bar must not vanish. A lamp stands out when some of
// its pixels reach the contrast of 3 that shapes need against the bar behind them.
void ModbusComponentTest::lampsStandOutOnLightAndDarkBars() {
    const auto standsOut = [](const QImage& lamp, const QColor& background) {
        double best = 1;
        for (int y = 0; y < lamp.height(); ++y) {
            for (int x = 0; x < lamp.width(); ++x)
                best = std::max(best, contrastRatio(lamp.pixelColor(x, y), background));
        }
        return best;
    };
    const QColor backgrounds[] = {QPalette().color(QPalette::Window), darkPalette().color(QPalette::Window)};
    const std::unique_ptr<ImageList> lamps(createLampImages(nullptr));
    QCOMPARE(lamps->count(), 4);
    for (const QColor& background : backgrounds) {
        for (int index = 0; index < lamps->count(); ++index) {
            QImage lamp(16, 16, QImage::Format_RGB32);
            lamp.fill(background);
            QPainter painter(&lamp);
            painter.drawPixmap(0, 0, lamps->image(index));
            painter.end();
            const double contrast = standsOut(lamp, background);
            QVERIFY2(contrast >= 3,
                     qPrintable(QStringLiteral("lamp %1 on %2: %3").arg(index).arg(background.name()).arg(contrast)));
        }
        // Without pictures the lamp is drawn; with no port it is black.
        const std::unique_ptr<TModbus> bar = createBar();
        QImage panel(19, 20, QImage::Format_RGB32);
        panel.fill(background);
        QPainter painter(&panel);
        bar->ModbusDrawPanel(painter, 0, panel.rect());
        painter.end();
        QCOMPARE(bar->LampColour(), black);
        const double contrast = standsOut(panel, background);
        QVERIFY2(contrast >= 3,
                 qPrintable(QStringLiteral("drawn lamp on %1: %2").arg(background.name()).arg(contrast)));
    }
}

void ModbusComponentTest::threadMovesToAnotherBar() {
    std::unique_ptr<TModbus> first = createBar();
    const std::unique_ptr<TModbus> second = createBar(true);
    TModThread* thread = first->ModThread();

    second->SetModThread(thread);

    QCOMPARE(first->ModThread(), nullptr);
    QCOMPARE(first->ModConfigForm(), nullptr);
    QCOMPARE(first->panelText(2), QStringLiteral("ModMaster Not Avaliable"));
    QCOMPARE(first->LampColour(), black);
    QCOMPARE(second->ModThread(), thread);
    QCOMPARE(thread->owner(), second.get());
    QCOMPARE(second->ModConfigForm()->thread(), thread);
    QCOMPARE(second->panelText(2), QStringLiteral("ModMaster: Port not opened"));

    // The thread went with its ownership: it outlives the bar that made it.
    first.reset();
    second->ModConfigForm()->SetPort(2);
    QVERIFY(thread->isPortOpen());
    // The worker reports the open through the event loop.
    QTRY_COMPARE(second->panelText(2), QStringLiteral("ModMaster: Idle"));

    QPointer<TModConfigForm> form = second->ModConfigForm();
    second->SetModThread(nullptr);
    QVERIFY(form.isNull());
    QCOMPARE(second->panelText(3), QStringLiteral("Last Result: None"));
}

void ModbusComponentTest::destructionClosesThePortAndEndsTheWorker() {
    const QString fds = QStringLiteral("/proc/self/fd");
    const QString tasks = QStringLiteral("/proc/self/task");
    // A first bar lets Qt set up what it keeps for the rest of the run.
    createBar().reset();
    const int fdsBefore = entriesIn(fds);
    const int tasksBefore = entriesIn(tasks);

    std::unique_ptr<TModbus> bar = createBar();
    ImageList lamps(QSize(16, 16));
    bar->LoadMainWindowProperties(&lamps);
    QVERIFY(bar->ModThread()->isPortOpen());
    bar->ModbusSetupClick();
    QPointer<TModConfigForm> form = bar->ModConfigForm();
    QVERIFY(entriesIn(tasks) > tasksBefore);

    bar.reset();

    QVERIFY(form.isNull());
    QTRY_COMPARE(entriesIn(tasks), tasksBefore);
    QCOMPARE(entriesIn(fds), fdsBefore);
    PosixSerialLine line;
    QCOMPARE(line.open(m_pty->slavePath().toStdString()), 0);
}

QTEST_MAIN(ModbusComponentTest)
#include "ModbusComponentTest.moc"
