// "Find instrument..." in the real port setup dialog against the simulator process: the scan finds the instrument at
// another speed and address and sets the port setup to them; Cancel ends it with the link's settings as they were.
#include "FindInstrumentForm.h"
#include "ModConfigForm.h"
#include "ModThread.h"
#include "ScriptedOperatorDialogs.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class FindInstrumentTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findsTheInstrumentAndSetsThePortSetup();
    void cancelLeavesTheLinkAsItWas();

private:
    // The port setup on COM1, mapped to the simulator's link, at speed (baud index) and bus address.
    void setUp(TModConfigForm& form, const char* speed, int address);

    QTemporaryDir m_dir;
    QProcess m_simulator;
    QString m_link;
};

void FindInstrumentTest::init() {
    QVERIFY(m_dir.isValid());
    m_link = m_dir.filePath(QStringLiteral("instrument"));
    m_simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM),
                      {QStringLiteral("--link"), m_link, QStringLiteral("--address"), QStringLiteral("5")});
    QVERIFY2(m_simulator.waitForStarted(5000), qPrintable(m_simulator.errorString()));
    QVERIFY(m_simulator.waitForReadyRead(5000));
}

void FindInstrumentTest::cleanup() {
    m_simulator.terminate();
    QVERIFY(m_simulator.waitForFinished(5000));
}

void FindInstrumentTest::setUp(TModConfigForm& form, const char* speed, int address) {
    const QString settings = m_dir.filePath(QStringLiteral("duzozar.ini"));
    QFile file(settings);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Ports]\r\nCOM1=" + m_link.toLocal8Bit() + "\r\n[Modbus]\r\nPort=COM1\r\nSpeed=" + speed + "\r\n");
    file.close();
    form.ApplyMainWindowPresets();
    form.LoadSettings(settings);
    form.SetBusAddress(address);
    QVERIFY(form.thread()->isPortOpen());
}

void FindInstrumentTest::findsTheInstrumentAndSetsThePortSetup() {
    ScriptedOperatorDialogs dialogs;
    TModThread thread(dialogs, SerialPortResolver({{1, m_link}}));
    TModConfigForm form(&thread, nullptr, SerialPortRoots{.ttyClassDir = m_dir.filePath(QStringLiteral("none"))});
    // The instrument answers at 9600 baud, address 5; the port setup says 19200 and address 1.
    setUp(form, "19200", 1);
    QCOMPARE(thread.baudIndex(), 5);

    form.FindInstrumentButton->click();

    QCOMPARE(form.GetSpeedIndex(), 3);
    QCOMPARE(form.GetBusAddress(), 5);
    QVERIFY(form.IsRtu());
    QCOMPARE(thread.baudIndex(), 3);
    QCOMPARE(thread.Tries, 3);
    // The link reaches the instrument with the settings found.
    std::uint8_t serial[3] = {};
    QCOMPARE(thread.ReadRegisters(serial, 5, 165, 3), static_cast<int>(LinkSuccess));
    QCOMPARE(serial[0] | serial[1] << 8, 1234);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems().join(u'\n')));
}

void FindInstrumentTest::cancelLeavesTheLinkAsItWas() {
    ScriptedOperatorDialogs dialogs;
    TModThread thread(dialogs, SerialPortResolver({{1, m_link}}));
    TModConfigForm form(&thread, nullptr, SerialPortRoots{.ttyClassDir = m_dir.filePath(QStringLiteral("none"))});
    setUp(form, "38400", 9);
    QString progress;
    // Cancel once the scan is under way and has said where it is.
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, [&] {
        auto* finder = qobject_cast<TFindInstrumentForm*>(QApplication::activeModalWidget());
        if (!finder || finder->ScanProgressBar->value() < 3)
            return;
        progress = finder->StatusLabel->text();
        finder->CancelButton->click();
        cancel.stop();
    });
    cancel.start(20);

    form.FindInstrumentButton->click();

    QVERIFY2(progress.startsWith(QStringLiteral("Asking address ")), qPrintable(progress));
    QVERIFY2(progress.contains(QStringLiteral(" at 38400 baud RTU (about ")), qPrintable(progress));
    QCOMPARE(form.GetSpeedIndex(), 6);
    QCOMPARE(form.GetBusAddress(), 9);
    QCOMPARE(thread.baudIndex(), 6);
    QCOMPARE(thread.Tries, 3);
    QCOMPARE(thread.responseTimeOut(), 500u);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems().join(u'\n')));
}

QTEST_MAIN(FindInstrumentTest)
#include "FindInstrumentTest.moc"
