// duzozar-cli as a process of its own against the simulator process: the password it never shows.
#include "CliRun.h"
#include "SimulatorProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString golden() {
    return QStringLiteral(DUZOZAR_CLI_GOLDEN_DIR "/R412-A-LP_030105.qcf");
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The R412-A-LP of the golden file (serial number 1234, 38400 baud) behind the link "instrument", and the command
// line that reaches it with one try, its reports and default files in the test's folder.
class CliProcess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(
            m_simulator.start(QStringLiteral(DUZOZAR_SIM_PROGRAM), path(QStringLiteral("instrument")),
                              {QStringLiteral("--model"), QStringLiteral("R412-A-LP"), QStringLiteral("--serial"),
                               QStringLiteral("1234"), QStringLiteral("--baud"), QStringLiteral("38400")},
                              error))
            << error.toStdString();
        ASSERT_TRUE(writeFile(path(QStringLiteral("duzozar.ini")), "[Modbus]\r\nPort=COM1\r\n"));
    }

    CliRun run(const QStringList& arguments) const {
        return runCli(arguments + QStringList{QStringLiteral("--settings"), path(QStringLiteral("duzozar.ini")),
                                              QStringLiteral("--port"), path(QStringLiteral("instrument")),
                                              QStringLiteral("--baud"), QStringLiteral("38400"),
                                              QStringLiteral("--fast"), QStringLiteral("--tries"), QStringLiteral("1"),
                                              QStringLiteral("--defaults"), m_dir.path()},
                      m_dir.path());
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    SimulatorProcess m_simulator;
};

TEST_F(CliProcess, ThePasswordIsMaskedInTheComparisonAndTheDryRun) {
    // A file that sets no password: the instrument keeps its own, 7315, which the read back finds.
    QByteArray noPassword = fileBytes(golden());
    noPassword.replace("PASSWORD       =7315\r\n", "PASSWORD       =\r\n");
    const QString file = path(QStringLiteral("no-password.qcf"));
    ASSERT_TRUE(writeFile(file, noPassword));
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json);
        QStringList arguments{QStringLiteral("write-config"), file};
        if (json)
            arguments << QStringLiteral("--json");
        const CliRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(
            result.errors.contains(QStringLiteral("duzozar-cli: written PASSWORD =, read back PASSWORD =****\n")))
            << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains(QStringLiteral("7315")) || result.output.contains(QStringLiteral("7315")));
    }

    // The golden file writes 7315 (1C93) into register 168.
    const CliRun listed = run({QStringLiteral("write-config"), golden(), QStringLiteral("--dry-run")});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors.toStdString();
    EXPECT_TRUE(listed.output.contains(QStringLiteral("write address 1 register 168 count 1: ****\n")))
        << listed.output.toStdString();
    EXPECT_FALSE(listed.output.contains(QStringLiteral("1C93")));
    const QJsonArray requests = QJsonDocument::fromJson(run({QStringLiteral("write-config"), golden(),
                                                             QStringLiteral("--dry-run"), QStringLiteral("--json")})
                                                            .output.toUtf8())
                                    .object()
                                    .value(QStringLiteral("requests"))
                                    .toArray();
    const auto password = std::find_if(requests.begin(), requests.end(), [](const QJsonValue& request) {
        return request.toObject().value(QStringLiteral("register")).toInt() == 168;
    });
    ASSERT_NE(password, requests.end());
    EXPECT_EQ((*password).toObject().value(QStringLiteral("data")).toString(), QStringLiteral("****"));
}

} // namespace
