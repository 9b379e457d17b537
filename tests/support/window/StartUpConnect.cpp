/*
 * Starts the main window against a simulator and clicks Connect as early as possible.
 * ConnectAtFirstChance posts the click, the scripted operator answers the found-device question
 * with No and ends a local event loop, and startAndConnect reports the elapsed time and whether
 * the device was identified.
 */
#include "StartUpConnect.h"

#include "DarizForm.h"
#include "OperatorQuestions.h"
#include "ScriptedOperatorDialogs.h"
#include "Simulator.h"
#include "WindowOnSimulator.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

// The longest wait for the question, 20 seconds; after that the run counts as unanswered.
constexpr int AnswerWaitMs = 20000;

// The scripted operator, who also says when the identification has given its answer.
class AnsweringOperator : public ScriptedOperatorDialogs {
public:
    DialogButton showMessage(const MessageRequest& request) override {
        const DialogButton answer = ScriptedOperatorDialogs::showMessage(request);
        // Only the identification's question carries this caption, so its answer ends the wait.
        if (request.caption == QStringLiteral("Connect Device") && onConnectAnswer)
            onConnectAnswer();
        return answer;
    }

    std::function<void()> onConnectAnswer;
};

} // namespace

ConnectAtFirstChance::ConnectAtFirstChance(TDarizForm& form) : m_form(form), m_button(form.ConnectButton) {
    m_form.installEventFilter(this);
    m_button->installEventFilter(this);
}

bool ConnectAtFirstChance::eventFilter(QObject* watched, QEvent* event) {
    // The window's filter sees its show before the window's own handler runs.
    if (watched == &m_form && event->type() == QEvent::Show) {
        // Remembered so that the button becoming enabled before the window is up does not trigger
        // a click.
        m_shown = true;
        if (m_button->isEnabled())
            clickSoon();
    } else if (watched == m_button && event->type() == QEvent::EnabledChange && m_shown && m_button->isEnabled()) {
        clickSoon();
    }
    return QObject::eventFilter(watched, event);
}

void ConnectAtFirstChance::clickSoon() {
    // At most one click is posted per window.
    if (m_posted)
        return;
    m_posted = true;
    // Queued, not called, so the click lands in whichever event loop turns next and never inside
    // the filter.
    QMetaObject::invokeMethod(m_button, &QPushButton::click, Qt::QueuedConnection);
}

StartUpConnect startAndConnect(const QTemporaryDir& folder, const sim::Simulator& simulator, bool ascii) {
    AnsweringOperator dialogs;
    dialogs.expectMessage(
        foundDeviceQuestion(QStringLiteral("0001234"), QStringLiteral("R410-A"), QStringLiteral("03:01:05")),
        DialogButton::No);
    QEventLoop untilAnswered;
    bool answered = false;
    dialogs.onConnectAnswer = [&] {
        answered = true;
        untilAnswered.quit();
    };

    const std::unique_ptr<TDarizForm> form =
        createWindowOnPort(dialogs, folder, simulator.portPath(),
                           ascii ? QByteArrayLiteral("Port=COM1\r\nProtocol=ASCII\r\n")
                                 : QByteArrayLiteral("Port=COM1\r\nProtocol=RTU\r\n"));
    // Declared after the form, so it is destroyed first; the dialogs and the loop, declared before
    // the form, outlive it.
    const ConnectAtFirstChance operatorClick(*form);
    QElapsedTimer shown;
    shown.start();
    form->show();
    // The click may have been answered while the window was being shown.
    if (!answered) {
        QTimer::singleShot(AnswerWaitMs, &untilAnswered, &QEventLoop::quit);
        untilAnswered.exec();
    }
    StartUpConnect result;
    result.milliseconds = shown.elapsed();
    // Without an answer the scripted problems are not looked at, and the timeout is the only
    // problem reported.
    const QStringList problems = answered ? dialogs.problems() : QStringList{QStringLiteral("no answer to the click")};
    // The window must also show the simulated serial number 1234.
    result.identified = problems.isEmpty() && form->DeviceMode == 1234;
    result.problems = problems.join(QLatin1Char('\n'));
    form->close();
    return result;
}
