/*
 * Records the failed items of one device read or write in a text file whose name is fixed from the
 * clock at construction. Every line goes through append, which opens, writes and closes the file
 * each time, and moves the report to the fallback folder when its own folder refuses it. The
 * header goes in before the first line of an operation, guarded by a flag held in the shared
 * TDarizState rather than in the report. AskContinueAfterError records a line and then asks the
 * operator, counting each item passed over for passedOverText's closing message.
 */
#include "TransferReport.h"

#include "DarizState.h"
#include "OperatorDialogs.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// folder is the working directory at the moment this runs, not when a report is later written.
ReportEnvironment ReportEnvironment::standard(std::function<QString()> versionText) {
    return ReportEnvironment{.folder = QDir::currentPath(),
                             .fallbackFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                             .versionText = std::move(versionText),
                             .now = [] {
                                 return QDateTime::currentDateTime();
                             }};
}

// m_environment is declared before m_folder, so it is already moved in when m_folder reads its
// folder; swapping those members would read a moved-from value.
TransferReport::TransferReport(Kind kind, TDarizState& state, OperatorDialogs& dialogs, ReportEnvironment environment)
    : m_kind(kind), m_state(state), m_dialogs(dialogs), m_environment(std::move(environment)),
      m_folder(m_environment.folder) {
    // The file name below and the header's date both call now, so an empty clock is replaced by
    // the system clock here.
    if (!m_environment.now)
        m_environment.now = [] {
            return QDateTime::currentDateTime();
        };
    // The name is the kind's prefix, the start time as eight date digits, "-" and six time digits,
    // then ".txt"; the clock is read once, so every line of the operation goes to the same file.
    m_fileName = (kind == Kind::Read ? QStringLiteral("ReadLog") : QStringLiteral("WriteLog")) +
                 m_environment.now().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".txt");
}

// m_folder starts as the environment's folder and becomes the folder of the last successful
// append, so the path follows a switch to the fallback folder.
QString TransferReport::path() const {
    return QDir(m_folder).filePath(m_fileName);
}

// Codes 1 to 4 and 6 get a name after their number; any other code, 5 included, is just its
// number, so 5 gives "5".
QString TransferReport::exceptionText(quint32 exceptionCode) {
    switch (exceptionCode) {
    case 1:
        return QStringLiteral("1, Illegal function");
    case 2:
        return QStringLiteral("2, Illegal data address");
    case 3:
        return QStringLiteral("3, Illegal data value ");
    case 4:
        return QStringLiteral("4, Failure in associated device");
    case 6:
        return QStringLiteral("6, Slave device busy");
    default:
        return QString::number(exceptionCode);
    }
}

// Appends and closes at once, so an interrupted operation leaves every line written so far. A report that cannot be
// written in its folder goes to the fallback folder instead; one that cannot be written anywhere is skipped, and the
// operator is still asked.
void TransferReport::append(const QByteArray& lines) {
    // A folder counts only when it exists or can be created, the file opens for appending, and
    // every byte is written and flushed; the file closes when QFile leaves scope.
    const auto appendIn = [&](const QString& folder) {
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return false;
        QFile file(QDir(folder).filePath(m_fileName));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const bool complete = file.write(lines) == lines.size() && file.flush();
        // Later lines go straight to the folder that took this one, and passedOverText may now
        // name the report.
        if (complete) {
            m_folder = folder;
            m_written = true;
        }
        return complete;
    };
    if (appendIn(m_folder))
        return;
    // Skipped when the failed folder already is the fallback, as after an earlier switch; when
    // both fail, nothing marks the report written.
    if (m_folder != m_environment.fallbackFolder)
        appendIn(m_environment.fallbackFolder);
}

void TransferReport::WriteReportHeader() {
    // Without a version source the header's version line stays empty.
    const QString versionText = m_environment.versionText ? m_environment.versionText() : QString();
    const QString text =
        QStringLiteral("Model ID: ") + m_state.DefaultConfigName + QStringLiteral("\r\n") +
        QStringLiteral("Tool Version: ") + versionText + QStringLiteral("\r\n") + QStringLiteral("Date: ") +
        m_environment.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("\r\n\r\n");
    // The text goes to the file as Latin-1 with CRLF line ends, as every report line does.
    append(text.toLatin1());
}

void TransferReport::WriteReportLine(const QString& itemLabel, const QString& errorText, const QString& itemValueText) {
    append((itemLabel + QStringLiteral(", Value: ") + itemValueText + QStringLiteral(", Error: ") + errorText +
            QStringLiteral("\r\n"))
               .toLatin1());
}

void TransferReport::writeHeaderOnce() {
    if (m_state.ReportHeaderWritten)
        return;
    // The flag is set before the header is written, so the header is attempted once per operation
    // whether or not it reached the disk.
    m_state.ReportHeaderWritten = true;
    WriteReportHeader();
}

void TransferReport::recordFailure(const QString& itemLabel, const QString& itemValueText, const QString& errorText) {
    writeHeaderOnce();
    WriteReportLine(itemLabel, errorText, itemValueText);
}

void TransferReport::recordInterruption(const QString& lastItemLabel) {
    writeHeaderOnce();
    append((lastItemLabel.isEmpty() ? QStringLiteral("interrupted before the first item\r\n")
                                    : QStringLiteral("interrupted after ") + lastItemLabel + QStringLiteral("\r\n"))
               .toLatin1());
}

bool TransferReport::AskContinueAfterError(const QString& itemLabel, qint64 itemValue, const QString& errorText) {
    return AskContinueAfterError(itemLabel, QString::number(itemValue), errorText);
}

bool TransferReport::AskContinueAfterError(const QString& itemLabel, const QString& itemValueText,
                                           const QString& errorText) {
    // Recorded first, so the item's line is on disk before the dialog can block or the operator
    // ends the program.
    recordFailure(itemLabel, itemValueText, errorText);
    const bool write = m_kind == Kind::Write;
    // For a write of item "X" this reads "Unable to write X to device."
    const QString failed = QStringLiteral("Unable to ") + (write ? QStringLiteral("write ") : QStringLiteral("read ")) +
                           itemLabel + (write ? QStringLiteral(" to device.") : QStringLiteral(" from device."));
    const QString error = QStringLiteral("\nErrorcode: ") + errorText;
    const DialogButton answer = m_dialogs.showMessage(
        MessageRequest{.text = failed + QStringLiteral(" Do you wish to continue the operation?") + error,
                       .caption = QStringLiteral("Communication error"),
                       .icon = DialogIcon::Error,
                       .buttons = DialogButton::Yes | DialogButton::No,
                       .id = MessageId::ContinueAfterItemFailure,
                       .statement = failed + error});
    // Only No stops the operation; any other answer counts the item as passed over and lets the
    // operation go on.
    if (answer == DialogButton::No)
        return true;
    ++m_passedOver;
    return false;
}

QString TransferReport::passedOverText() const {
    const bool write = m_kind == Kind::Write;
    // With two items passed over in a read: "Read out the other values; 2 items could not be
    // read", then the file note and the final full stop; one item takes "item".
    QString text =
        (write ? QStringLiteral("Wrote the other values; ") : QStringLiteral("Read out the other values; ")) +
        QString::number(m_passedOver) +
        (m_passedOver == 1 ? QStringLiteral(" item could not be ") : QStringLiteral(" items could not be ")) +
        (write ? QStringLiteral("written") : QStringLiteral("read"));
    // A report in the folder the operator started from is named as it lies there; one that had to go to the
    // fallback folder by its whole path. A report that could not be written anywhere is not named at all.
    if (m_written)
        text += QStringLiteral(" (see ") + (m_folder == m_environment.folder ? m_fileName : path()) + QLatin1Char(')');
    return text + QLatin1Char('.');
}
