#pragma once

#include "DeviceContext.h"
#include "LogListReader.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Where a readout puts its text: the log window's text view and header line, or a recorder in tests and tools.
class LogReadoutView {
public:
    virtual ~LogReadoutView() = default;

    virtual void clearReadout() = 0;
    virtual void appendLine(const QString& line) = 0;
    // The list's header line, shown on its own above the readout.
    virtual void showHeader(const QString& header) = 0;
};

// How many records a readout takes at most, for an instrument that never reports the end of its list.
struct LogReadoutLimits {
    // Records beyond the announced count: those the instrument may log while a long readout runs.
    int recordMargin = 1000;
    // The limit when the record count could not be read.
    int unannouncedRecords = 65536;
};

// What became of a readout.
struct LogReadoutOutcome {
    // List name, serial number and the time of the end: "Daily - 0012345 - 2015-08-12 14:30:05".
    QString endText{};
    // Failed reads that were retried, over the whole readout.
    int errors = 0;
    // The error limits ended the readout.
    bool abandoned = false;
    // The record limit ended the readout.
    bool limited = false;
    // Record lines written.
    int records = 0;
};

// Reads one log list into its readout text: a heading with the list's name, the instrument's serial number, the
// announced record count and the header, then one numbered line per record, then the closing lines with the number
// of failed reads. The link makes one attempt per call meanwhile; the readout retries by its own rules instead and
// gives up when too many reads have failed. It runs on the calling thread, whose events are dispatched while each
// read waits, and looks at the cancel request after every record.
class LogReadout {
public:
    struct Environment {
        std::function<QDateTime()> now = [] {
            return QDateTime::currentDateTime();
        };
        std::function<bool()> cancelRequested = [] {
            return false;
        };
        LogReadoutLimits limits{};
    };

    LogReadout(DeviceContext& context, LogReadoutView& view, Environment environment);

    // Reads list number list (the number that selects it) under the name name.
    LogReadoutOutcome run(int list, const QString& name);

    static constexpr int SerialErrorLimit = 5;
    static constexpr int HeaderErrorLimit = 10;
    static constexpr int FirstRecordErrorLimit = 15;
    static constexpr int ErrorLimit = 100;
    static constexpr int RecordRetries = 5;

private:
    // Reads until a read succeeds or the error count has reached limit.
    LogRead readWithLimit(int reg, int count, int limit);
    // The next record: a failed move to it is followed by reads of the record at the position, which the failed
    // move has usually reached already (its reply, not the request, was lost). retries counts those reads.
    LogRead readNextRecord(int& retries);
    void appendRecord(const QByteArray& text);

    DeviceContext& m_context;
    LogReadoutView& m_view;
    Environment m_environment;
    int m_errors = 0;
    int m_record = 1;
};
