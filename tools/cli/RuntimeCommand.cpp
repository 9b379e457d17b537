// runtime: the flow rate, total and accumulated total, once or polled at an interval.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliInterrupt.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "ModThread.h"
#include "RegisterAccess.h"
#include "RuntimeLog.h"
#include "RuntimePoller.h"
#include "RuntimeReadout.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <cmath>
#include <memory>

namespace {

using RuntimeReadout::Format;
using RuntimeReadout::Sample;

// A read that failed: an instrument that refused it says why; one that did not answer gets the diagnosis.
int readFailed(CliSession& session, const QString& what) {
    if (session.context.bus.lastResult() != lrReadException)
        return CliSteps::noAnswer(session);
    session.output.error(
        QStringLiteral("%1 could not be read: %2").arg(what, RegisterAccess::failureText(session.context).trimmed()));
    return CliExit::BusFailure;
}

QString plainLine(const QDateTime& time, const Sample& sample, const Format& format) {
    const RuntimeReadout::SampleTexts texts = RuntimeReadout::textsOf(sample, format, QStringLiteral("."));
    const auto value = [](const QString& text, const QString& unit) {
        return unit.isEmpty() ? text : text + u' ' + unit;
    };
    return QStringLiteral("%1 flow rate %2, total %3, acc. total %4")
        .arg(RuntimeLog::timestamp(time), value(texts.flowRate, format.flowRateUnit),
             value(texts.total, format.totalUnit), value(texts.accumulatedTotal, format.totalUnit));
}

// A poll's line: CSV (the time and empty fields for an unanswered poll), a JSON object (the time and an "error" for
// one), or plain text (none for one).
QByteArray lineOf(const CliOptions& options, const RuntimePoller::Poll& poll, const Format& format) {
    if (options.csv) {
        return RuntimeLog::csvLine(poll, format).toUtf8() + '\n';
    }
    if (options.json) {
        const QJsonObject line = poll.sample ? RuntimeLog::jsonObject(poll.time, *poll.sample, format)
                                             : QJsonObject{{QStringLiteral("time"), RuntimeLog::timestamp(poll.time)},
                                                           {QStringLiteral("error"), poll.failure}};
        return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    }
    return poll.sample ? plainLine(poll.time, *poll.sample, format).toUtf8() + '\n' : QByteArray();
}

// One reading, as the window's Refresh shows it: the values, then their units.
int readOnce(CliSession& session, const CliOptions& options, const Format& format) {
    const QDateTime time = session.environment.now();
    const std::optional<Sample> sample = RuntimeReadout::readSample(session.context);
    if (!sample)
        return readFailed(session, QStringLiteral("the runtime values"));
    if (options.csv) {
        session.output.print(RuntimeLog::csvHeader(format));
        session.output.print(RuntimeLog::csvLine(time, *sample, format));
        return CliExit::Success;
    }
    if (options.json) {
        session.output.printJson(RuntimeLog::jsonObject(QDateTime(), *sample, format));
        return CliExit::Success;
    }
    const RuntimeReadout::SampleTexts texts = RuntimeReadout::textsOf(*sample, format, QStringLiteral("."));
    for (const auto& [key, text] :
         {std::pair{"flowRate", texts.flowRate}, std::pair{"flowRateUnit", format.flowRateUnit},
          std::pair{"total", texts.total}, std::pair{"totalUnit", format.totalUnit},
          std::pair{"accumulatedTotal", texts.accumulatedTotal}, std::pair{"accumulatedTotalUnit", format.totalUnit}})
        session.output.print(QLatin1String(key) + QStringLiteral(": ") + text);
    return CliExit::Success;
}

// Polls at the interval until the count is reached or a signal comes, a line per poll on standard output, each
// written whole and flushed. A failed poll gets a line without values (and a warning), and polling goes on.
int poll(CliSession& session, const CliOptions& options, const Format& format) {
    const InterruptGuard guard;
    CliOutput& output = session.output;
    QEventLoop polling;
    bool answering = true;
    RuntimePoller poller(session.context, session.environment.now,
                         {.polled =
                              [&](const RuntimePoller::Poll& poll) {
                                  if (poll.sample && !answering)
                                      output.message(QStringLiteral("duzozar-cli: the instrument answers again"));
                                  if (!poll.sample)
                                      output.warning(QStringLiteral("no runtime values at %1: %2; polling goes on")
                                                         .arg(RuntimeLog::timestamp(poll.time), poll.failure));
                                  answering = poll.sample.has_value();
                                  output.write(lineOf(options, poll, format));
                              },
                          .stopped =
                              [&](const QString&) {
                                  polling.quit();
                              }});
    std::unique_ptr<QSocketNotifier> wake;
    if (guard.wakeDescriptor() >= 0) {
        wake = std::make_unique<QSocketNotifier>(guard.wakeDescriptor(), QSocketNotifier::Read);
        QObject::connect(wake.get(), &QSocketNotifier::activated, &polling, [&] {
            guard.drainWake();
            poller.stop(QStringLiteral("signal"));
        });
    }
    if (options.csv)
        output.print(RuntimeLog::csvHeader(format));
    poller.start(
        {.interval = std::chrono::milliseconds(std::llround(*options.intervalSeconds * 1000)), .count = options.count});
    // A signal that came before the notifier was set up.
    if (guard.signalNumber() != 0)
        poller.stop(QStringLiteral("signal"));
    if (poller.running())
        polling.exec();
    return answering ? CliExit::Success : CliExit::BusFailure;
}

} // namespace

// The decimals and units come from the few registers that hold them, not from a read of the whole configuration, and
// nothing is written: the instrument need not be identified for its runtime values.
int runRuntime(CliSession& session, const CliOptions& options) {
    session.link.clearAttemptTally();
    const std::optional<Format> format = RuntimeReadout::readFormat(session.context);
    if (!format)
        return readFailed(session, QStringLiteral("the decimals and units of the runtime values"));
    if (!options.intervalSeconds)
        return readOnce(session, options, *format);
    return poll(session, options, *format);
}
