#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>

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
    void printJson(const QJsonObject& object);
    // "duzozar-cli: text" on standard error.
    void error(const QString& text);
    // A message line on standard error as it stands.
    void message(const QString& text);
    // The current step, overwriting the previous one on the terminal; nothing when progress is off.
    void progress(const QString& text);

private:
    void endProgress();

    Sink m_out;
    Sink m_err;
    bool m_progress;
    bool m_progressShown = false;
};
