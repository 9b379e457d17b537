#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class OperatorDialogs;
struct TDarizState;

// Where transfer reports go and what their header says.
struct ReportEnvironment {
    // The folder reports are written to: the current working directory. When a report cannot be created there (a
    // program started from a read-only folder), fallbackFolder is used, so a report is never lost.
    QString folder{};
    QString fallbackFolder{};
    // VersionText of the main window.
    std::function<QString()> versionText{};
    std::function<QDateTime()> now{};

    // The current folder, the per-user data folder as fallback, the system clock.
    static ReportEnvironment standard(std::function<QString()> versionText);
};

// The report of one device read or write: the failed items of that operation under a header, in a text file named
// "ReadLog"/"WriteLog" + start time + ".txt". Nothing is written while nothing fails. Every line is on disk before
// the operator is asked whether to go on.
class TransferReport {
public:
    enum class Kind { Read, Write };

    // Fixes the file name from the start time of the operation.
    TransferReport(Kind kind, TDarizState& state, OperatorDialogs& dialogs, ReportEnvironment environment);

    // "ReadLog20150812-142530.txt".
    const QString& fileName() const { return m_fileName; }
    // The report file: in the folder it was written to, or will be.
    QString path() const;
    // Whether anything was written to the report in this operation.
    bool written() const { return m_written; }
    // The failed items the operator chose to pass over.
    int passedOver() const { return m_passedOver; }
    // The closing message of an operation that reached its end past failed items: how many, and where they are
    // listed ("Read out the other values; 2 items could not be read (see ReadLog20150812-142530.txt).").
    QString passedOverText() const;

    // Writes the header (once per operation) and the item line, then asks the operator whether to go on. True when
    // the operator chose to stop. errorText is what failed: an exception's text or the link's result text.
    bool AskContinueAfterError(const QString& itemLabel, qint64 itemValue, const QString& errorText);
    // The same with the value as it is to be shown: a secret goes in masked, a text that is no number as it stands.
    bool AskContinueAfterError(const QString& itemLabel, const QString& itemValueText, const QString& errorText);
    // Writes the header (once per operation) and the item line without asking: for failures the operation gets past
    // on its own, which still belong in the report.
    void recordFailure(const QString& itemLabel, const QString& itemValueText, const QString& errorText);

    // Writes the header (once per operation) and the line of a write that was stopped from outside after
    // lastItemLabel, the last item written ("interrupted after ..."); an empty label: before the first item.
    void recordInterruption(const QString& lastItemLabel);

    void WriteReportHeader();
    void WriteReportLine(const QString& itemLabel, const QString& errorText, const QString& itemValueText);

    // The error text of an exception code ("2, Illegal data address"; any code without a name as its number).
    static QString exceptionText(quint32 exceptionCode);

private:
    void append(const QByteArray& lines);
    // The header goes in once per operation, before its first line.
    void writeHeaderOnce();

    Kind m_kind;
    TDarizState& m_state;
    OperatorDialogs& m_dialogs;
    ReportEnvironment m_environment;
    QString m_fileName;
    QString m_folder;
    bool m_written = false;
    int m_passedOver = 0;
};
