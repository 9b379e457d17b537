/*
 * Checks the written configuration, text and CSV exports byte for byte against golden files under
 * FILES_GOLDEN_DIR, for one connected model and the bench's fixed clock. The data rows differ only
 * in separator and identity fields. A second check loads the default file for an offline model, so
 * one is created in the program folder. That file must match its golden copy, and the scripted
 * dialogs must report nothing.
 */
#include "FilesTestBench.h"
#include "PageValues.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The exact bytes of configuration files, exports and default files for a fixed configuration and clock.
class GoldenFileTest : public QObject {
    Q_OBJECT

private slots:
    void writesTheExactBytes_data();
    void writesTheExactBytes();
    void createdDefaultFileHoldsTheFactoryValues();

private:
    static void compareWithGolden(const QByteArray& actual, const QString& goldenName);
};

void GoldenFileTest::compareWithGolden(const QByteArray& actual, const QString& goldenName) {
    // A missing or unreadable golden file yields an empty expectation, which always fails below,
    // even for empty output.
    QFile golden(QStringLiteral(FILES_GOLDEN_DIR "/") + goldenName);
    const QByteArray expected = golden.open(QIODevice::ReadOnly) ? golden.readAll() : QByteArray();
    if (!expected.isEmpty() && actual == expected)
        return;
    // Kept for a look with a diff tool; the temporary folder of the test is gone by then.
    const QString keep = QDir::temp().filePath(QStringLiteral("duzozar-golden-actual-") + goldenName);
    QFile copy(keep);
    if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(actual);
    // QFAIL returns from this function; the message names the kept copy and the golden path.
    QFAIL(qPrintable(QStringLiteral("%1 differs from %2").arg(keep, golden.fileName())));
}

void GoldenFileTest::writesTheExactBytes_data() {
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("location");

    // The configuration file leaves company and location as null strings, unlike the two exports.
    QTest::newRow("configuration file") << "R412-A-LP_s-n0012345.qcf"
                                        << "=" << QString() << QString();
    QTest::newRow("text export") << "R412-A-LP_s-n0012345.txt"
                                 << "\t"
                                 << "Acme Flow Ltd."
                                 << "Pump house 3";
    QTest::newRow("CSV export") << "R412-A-LP_s-n0012345.csv"
                                << ";"
                                << "Acme Flow Ltd."
                                << "Pump house 3";
}

void GoldenFileTest::writesTheExactBytes() {
    QFETCH(QString, golden);
    QFETCH(QString, separator);
    QFETCH(QString, company);
    QFETCH(QString, location);
    FilesTestBench bench;
    bench.select(QStringLiteral("R412-A-LP"), 10203, 12345);
    bench.state.CompanyName = company;
    bench.state.DeviceLocation = location;
    // The written bytes also depend on applyChangedConfiguration, so changing it means
    // regenerating every golden file.
    applyChangedConfiguration(*bench.values);

    const QString path = bench.path(golden);
    QVERIFY(bench.files->WriteParameterFile(path, bench.state.DefaultConfigName, separator, false));
    compareWithGolden(bench.readFile(path), golden);
}

void GoldenFileTest::createdDefaultFileHoldsTheFactoryValues() {
    FilesTestBench bench;
    // Default firmware and device mode, so the offline case.
    bench.select(QStringLiteral("R410-A"));
    applyChangedConfiguration(*bench.values);

    QVERIFY(bench.files->LoadDefaultFile(bench.state.DefaultConfigName));
    // The default file is expected in the program folder, not the user folder.
    const QString created = QDir(bench.programFolder).filePath(QStringLiteral("R410-A_000000_dft.ini"));
    QVERIFY(QFile::exists(created));
    compareWithGolden(bench.readFile(created), QStringLiteral("R410-A_000000_dft.ini"));
    // The problems text doubles as the failure message.
    QVERIFY2(bench.problems().isEmpty(), qPrintable(bench.problems()));
}

QTEST_MAIN(GoldenFileTest)
#include "GoldenFileTest.moc"
