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
#include "RuntimeReadout.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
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
// written whole and flushed. A poll never starts before the one before it has ended: one that overran its interval is
// followed at once by the next. A failed poll gets a line without values (and a warning), and polling goes on.
int poll(CliSession& session, const CliOptions& options, const Format& format) {
    const InterruptGuard guard;
    QEventLoop waiting;
    QTimer due;
    due.setSingleShot(true);
    due.setTimerType(Qt::PreciseTimer);
    QObject::connect(&due, &QTimer::timeout, &waiting, &QEventLoop::quit);
    std::unique_ptr<QSocketNotifier> wake;
    if (guard.wakeDescriptor() >= 0) {
        wake = std::make_unique<QSocketNotifier>(guard.wakeDescriptor(), QSocketNotifier::Read);
        QObject::connect(wake.get(), &QSocketNotifier::activated, &waiting, [&] {
            guard.drainWake();
            waiting.quit();
        });
    }

    CliOutput& output = session.output;
    if (options.csv)
        output.print(RuntimeLog::csvHeader(format));
    const auto intervalMs = static_cast<qint64>(std::llround(*options.intervalSeconds * 1000));
    QElapsedTimer clock;
    clock.start();
    qint64 nextPollAt = 0;
    bool answering = true;
    for (int polls = 0; guard.signalNumber() == 0 && (options.count == 0 || polls < options.count); ++polls) {
        if (const qint64 wait = nextPollAt - clock.elapsed(); wait > 0) {
            due.start(static_cast<int>(wait));
            waiting.exec();
            due.stop();
            if (guard.signalNumber() != 0)
                break;
        }
        nextPollAt = std::max(nextPollAt + intervalMs, clock.elapsed());
        const QDateTime time = session.environment.now();
        const std::optional<Sample> sample = RuntimeReadout::readSample(session.context);
        if (sample && !answering)
            output.message(QStringLiteral("duzozar-cli: the instrument answers again"));
        if (!sample) {
            output.warning(
                QStringLiteral("no runtime values at %1: %2; polling goes on")
                    .arg(RuntimeLog::timestamp(time), RegisterAccess::failureText(session.context).trimmed()));
        }
        answering = sample.has_value();
        if (options.csv) {
            output.print(sample ? RuntimeLog::csvLine(time, *sample, format)
                                : RuntimeLog::timestamp(time) + QStringLiteral(",,,"));
        } else if (options.json) {
            const QJsonObject line =
                sample ? RuntimeLog::jsonObject(time, *sample, format)
                       : QJsonObject{{QStringLiteral("time"), RuntimeLog::timestamp(time)},
                                     {QStringLiteral("error"), RegisterAccess::failureText(session.context).trimmed()}};
            output.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        } else if (sample) {
            output.print(plainLine(time, *sample, format));
        }
    }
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
