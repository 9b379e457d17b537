#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Where duzozar-cli writes: results on standard output (plain lines or one JSON object), messages and errors on
// standard error, and progress on standard error only when it is a terminal, so that logs of scripted runs stay
// clean. Tests pass sinks that collect the text.
class CliOutput {
public:
    using Sink = std::function<void(const QByteArray&)>;

    CliOutput(Sink out, Sink err, bool progress) : m_out(std::move(out)), m_err(std::move(err)), m_progress(progress) {}
    // Standard output and standard error of the process; progress when standard error is a terminal.
    static CliOutput standard();

    // A result line on standard output.
    void print(const QString& line);
    // Bytes on standard output as they are (a log readout, a trace that may hold NUL bytes).
    void write(const QByteArray& bytes);
    // The result object: printed at once, or held until finish while the run's result is one JSON object.
    void printJson(const QJsonObject& object);
    // "duzozar-cli: text" on standard error; the text is also the error of a failed --json run.
    void error(const QString& text);
    // The lines that explain the latest error, indented under it on standard error; a failed --json run carries them
    // as its "diagnosis" array.
    void diagnosis(const QStringList& lines);
    // "duzozar-cli: warning: text" on standard error, for something the run works around.
    void warning(const QString& text);
    // A message line on standard error as it stands.
    void message(const QString& text);
    // The current step, overwriting the previous one on the terminal; nothing when progress is off.
    void progress(const QString& text);

    // With --json the run's result is one JSON object on standard output, whatever the outcome: the result object is
    // held from now on, so that finish can complete it.
    void setJsonResult(bool json) { m_jsonResult = json; }
    // Ends the run with exitCode and returns it. A --json run prints its object now; a failed one, with or without
    // a result, gets "error" (the errors printed, or else error when given, else the last message, else what the
    // exit code means) and "exitCode" in it.
    int finish(int exitCode, const QString& error = QString());

private:
    void endProgress();

    Sink m_out;
    Sink m_err;
    bool m_progress;
    bool m_progressShown = false;
    bool m_jsonResult = false;
    std::optional<QJsonObject> m_heldResult{};
    QStringList m_errors{};
    QStringList m_diagnosis{};
    QString m_lastMessage{};
};
