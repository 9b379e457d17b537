/*
 * Sends results to standard output and messages to standard error through two sinks, and clears a
 * shown progress line before any other text goes out, so no text lands after a half-written step.
 * In a JSON run, printJson holds the result object and finish prints it as one object; a failed
 * run's object also gets the error, any diagnosis lines and the exit code.
 */
#include "CliOutput.h"

#include "CliExitCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

namespace {

// Each write is flushed at once, so text on standard output and standard error appears in the
// order of the calls.
CliOutput::Sink fileSink(std::FILE* file) {
    return [file](const QByteArray& bytes) {
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
        std::fflush(file);
    };
}

} // namespace

CliOutput CliOutput::standard() {
    return CliOutput(fileSink(stdout), fileSink(stderr), ::isatty(STDERR_FILENO) == 1);
}

void CliOutput::endProgress() {
    if (!m_progressShown)
        return;
    m_progressShown = false;
    // A carriage return and an erase-line sequence wipe the progress text, so the next text starts
    // at the beginning of an empty line.
    m_err("\r\x1b[K");
}

void CliOutput::print(const QString& line) {
    write(line.toLocal8Bit() + '\n');
}

void CliOutput::write(const QByteArray& bytes) {
    endProgress();
    m_out(bytes);
}

void CliOutput::printJson(const QJsonObject& object) {
    if (m_jsonResult)
        m_heldResult = object;
    else
        write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void CliOutput::error(const QString& text) {
    message(QStringLiteral("duzozar-cli: ") + text);
    m_errors << text;
}

void CliOutput::diagnosis(const QStringList& lines) {
    for (const QString& line : lines)
        message(QStringLiteral("  ") + line);
    m_diagnosis << lines;
}

void CliOutput::warning(const QString& text) {
    endProgress();
    m_err(QStringLiteral("duzozar-cli: warning: %1\n").arg(text).toLocal8Bit());
}

void CliOutput::message(const QString& text) {
    endProgress();
    m_err(text.toLocal8Bit() + '\n');
    m_lastMessage = text;
}

int CliOutput::finish(int exitCode, const QString& error) {
    // A plain run prints nothing here, and neither does a successful JSON run that has no held
    // object.
    if (!m_jsonResult || (exitCode == CliExit::Success && !m_heldResult))
        return exitCode;
    QJsonObject result = m_heldResult.value_or(QJsonObject());
    if (exitCode != CliExit::Success) {
        QString reason = m_errors.join(u'\n');
        // The first non-empty text wins: with no errors printed and an empty error but a last
        // message "port busy", the reason is "port busy".
        for (const QString& fallback : {error, m_lastMessage, CliExit::meaning(exitCode)}) {
            if (reason.isEmpty())
                reason = fallback;
        }
        result.insert(QStringLiteral("error"), reason);
        if (!m_diagnosis.isEmpty())
            result.insert(QStringLiteral("diagnosis"), QJsonArray::fromStringList(m_diagnosis));
        result.insert(QStringLiteral("exitCode"), exitCode);
    }
    write(QJsonDocument(result).toJson(QJsonDocument::Compact) + '\n');
    return exitCode;
}

void CliOutput::progress(const QString& text) {
    if (!m_progress)
        return;
    // One line, cut to a terminal's usual width, so that the next step overwrites it whole.
    m_err("\r\x1b[K" + text.left(79).toLocal8Bit());
    m_progressShown = true;
}
