// "Connect device" clicked the moment the window is up, as the program starts it: every start identifies the
// instrument, in RTU and in ASCII, because the click waits for the operator's port settings. The long loop of starts
// is tools/bench/start-up-connect.sh.

#include "StartUpConnect.h"
#include "StartedSimulator.h"

#include <QTemporaryDir>
#include <QtTest>

class WindowStartUpTest : public QObject {
    Q_OBJECT

private slots:
    void connectAtFirstChanceIdentifies_data();
    void connectAtFirstChanceIdentifies();
};

namespace {

constexpr int Starts = 6;
// The simulated instrument's framing codes.
constexpr int InstrumentRtu = 1;
constexpr int InstrumentAscii = 2;

} // namespace

void WindowStartUpTest::connectAtFirstChanceIdentifies_data() {
    QTest::addColumn<bool>("ascii");
    QTest::newRow("RTU") << false;
    QTest::newRow("ASCII") << true;
}

void WindowStartUpTest::connectAtFirstChanceIdentifies() {
    QFETCH(bool, ascii);
    sim::SimulatorConfig config;
    config.instrument.line.mode = ascii ? InstrumentAscii : InstrumentRtu;
    const StartedSimulator simulator(config);
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (int start = 1; start <= Starts; ++start) {
        const StartUpConnect result = startAndConnect(folder, simulator, ascii);
        QVERIFY2(result.identified, qPrintable(QStringLiteral("start %1: %2").arg(start).arg(result.problems)));
    }
}

QTEST_MAIN(WindowStartUpTest)
#include "WindowStartUpTest.moc"
