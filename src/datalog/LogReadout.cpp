/*
 * Runs one readout of a list. It selects the list and reads its record count, then lowers the link
 * to one try per read and retries by its own rules. It reads the serial number, the header and the
 * first record, then moves on record by record until "NO RECORD FOUND", a cancel, the error limits
 * or the record limit. m_errors is shared by every stage, so the stage limits 5, 10, 15 and 100
 * are thresholds on one running total rather than separate budgets. The operator's tries are
 * restored at the end.
 */
#include "LogReadout.h"

#include "FollowInstrument.h"
#include "LogReadoutTexts.h"
#include "RegisterAccess.h"

namespace {

// The rule line that frames the records: 71 "=" characters.
const QString kRule(71, u'=');

} // namespace

LogReadout::LogReadout(DeviceContext& context, LogReadoutView& view, Environment environment)
    : m_context(context), m_view(view), m_environment(std::move(environment)) {}

// limit is compared against the total for the whole readout. For example, after three failed
// serial reads the header stage has only seven errors left before it reaches 10.
LogRead LogReadout::readWithLimit(int reg, int count, int limit) {
    LogRead read = LogListReader(m_context, reg, count);
    while (!read.ok && m_errors < limit) {
        ++m_errors;
        read = LogListReader(m_context, reg, count);
    }
    return read;
}

// Only the first attempt moves forward. Retries read the current record instead, so a move whose
// reply was lost does not skip a record. Each retry counts both in retries and in m_errors.
LogRead LogReadout::readNextRecord(int& retries) {
    retries = 0;
    LogRead read = LogListReader(m_context, LogInterface::UpRegister, LogInterface::TextRegisters);
    while (!read.ok && retries < RecordRetries) {
        ++retries;
        ++m_errors;
        read = LogListReader(m_context, LogInterface::CurrentRegister, LogInterface::TextRegisters);
    }
    return read;
}

void LogReadout::appendRecord(const QByteArray& text) {
    // A record line is its number padded to seven digits, a semicolon and the record text, for
    // example "0000001;…".
    m_view.appendLine(QString::number(m_record).rightJustified(7, u'0') + u';' + QString::fromLatin1(text));
    ++m_record;
}

LogReadoutOutcome LogReadout::run(int list, const QString& name) {
    using namespace LogInterface;
    // Both counters are reset so that one object can run several readouts.
    m_errors = 0;
    m_record = 1;
    FollowInstrument& follow = m_context.follow;
    const int tries = follow.GetTries();
    // Neither failure is reported: the record count line then says 0, and the reads below decide the outcome.
    std::uint64_t count = 0;
    const bool countRead = RegisterAccess::write(m_context, SelectRegister, 1, static_cast<std::uint64_t>(list)) &&
                           RegisterAccess::read(m_context, RecordCountRegister, 2, count);
    // Lowered only after the select and count reads, so those two use the operator's tries. It is
    // restored at the end.
    follow.SetTries(1);

    const QString serial = LogReadoutTexts::serialText(readWithLimit(SerialNumberRegister, 2, SerialErrorLimit).number);
    // The readout is abandoned once the shared error count has reached the serial limit.
    bool abandoned = m_errors >= SerialErrorLimit;
    // Without the serial number the text already shown stays, and the closing lines follow it.
    if (!abandoned) {
        m_view.clearReadout();
        m_view.appendLine(QStringLiteral("Readout of ") + name + QStringLiteral(" for s/n ") + serial +
                          QStringLiteral(" at ") + LogReadoutTexts::dateTimeText(m_environment.now()));
        m_view.appendLine(QStringLiteral("There are %1 records in this list.").arg(count));
        m_view.appendLine(kRule);
        // A header read that finally failed still writes its line, with empty text.
        const QString header = QString::fromLatin1(readWithLimit(HeaderRegister, TextRegisters, HeaderErrorLimit).text);
        m_view.appendLine(QStringLiteral("## read;") + header);
        m_view.showHeader(header);
        abandoned = m_errors >= HeaderErrorLimit;
    }
    bool limited = false;
    if (!abandoned) {
        const LogRead first = readWithLimit(FirstRegister, TextRegisters, FirstRecordErrorLimit);
        // The first record is written even when it is the no-record text. An empty list therefore
        // shows "NO RECORD FOUND" as record 1.
        appendRecord(first.text);
        if (first.text != NoRecordText) {
            abandoned = m_errors >= FirstRecordErrorLimit;
            // For example, an announced count of 500 stops the readout after 1500 records. An
            // unread count allows 65536.
            const qint64 recordLimit = countRead ? static_cast<qint64>(count) + m_environment.limits.recordMargin
                                                 : m_environment.limits.unannouncedRecords;
            while (!abandoned) {
                int retries = 0;
                const LogRead record = readNextRecord(retries);
                // A record that used all RecordRetries reads, or a total of ErrorLimit errors,
                // ends the loop after this record's line is written.
                abandoned = m_errors >= ErrorLimit || retries == RecordRetries;
                appendRecord(record.text);
                if (record.text == NoRecordText || m_environment.cancelRequested())
                    break;
                // m_record - 1 is the number of record lines written. A readout that was abandoned
                // at the same time is reported as abandoned, not as limited.
                if (m_record - 1 >= recordLimit) {
                    limited = !abandoned;
                    break;
                }
            }
        }
    }

    LogReadoutOutcome outcome{.endText = name + QStringLiteral(" - ") + serial + QStringLiteral(" - ") +
                                         LogReadoutTexts::dateTimeText(m_environment.now()),
                              .errors = m_errors,
                              .abandoned = abandoned,
                              .limited = limited,
                              .records = m_record - 1};
    m_view.appendLine(kRule);
    m_view.appendLine(QStringLiteral("End of readout: ") + outcome.endText);
    if (limited)
        m_view.appendLine(QStringLiteral("Readout stopped after %1 records: the instrument did not report the end "
                                         "of the list.")
                              .arg(outcome.records));
    if (abandoned) {
        m_view.appendLine(
            QStringLiteral("Total number of errors: %1 - errors forced termination of readout.").arg(m_errors));
        m_view.appendLine(QStringLiteral("Readout NOT successful!"));
    } else {
        m_view.appendLine(QStringLiteral("Total number of retries: %1").arg(m_errors));
    }
    // Restored on every path, including an abandoned readout.
    follow.SetTries(tries);
    return outcome;
}
