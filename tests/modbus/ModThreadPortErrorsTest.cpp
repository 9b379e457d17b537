/*
 * Checks how the link reacts when its serial line fails: refused settings, failed writes, a line
 * that disappears and later comes back, a port that will not reopen, byte counts out of range, a
 * reception that never ends, a stale cancel, and who drives RTS. Each test builds a Link, which
 * hands a FakeLine to a TModThread and keeps a pointer so the test can change the failures partway
 * through. Each dialog the link should show is queued on ScriptedOperatorDialogs before the call
 * that raises it. Most tests end by checking that the script recorded no problem.
 */
#include "ModThread.h"
#include "ScriptedOperatorDialogs.h"

#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A port whose calls fail on demand and that records the RTS changes; reads return at once with nothing.
class FakeLine : public SerialLine {
public:
    // Error codes the fake returns from each call, where 0 means success; configure, write and rts
    // are returned as given.
    struct Failures {
        int configure = 0;
        int write = 0;
        // Defaults to ENOTTY, so the driver refuses to drive RTS unless a test sets 0; RtsControl
        // expects the link to drive RTS itself in that case.
        int driverRts = ENOTTY;
        int rts = 0;
        // Reads wait until cancelled, like a line that never goes quiet.
        bool endlessReads = false;
        // Otherwise reads wait this long for nothing, or until cancelled.
        int readWaitMs = 0;
        // A cancelled read takes this long to return, as a thread woken from poll() may.
        int cancelLagMs = 0;
    };
    // rts is held by reference and must outlive the fake; Link owns it and declares it before the
    // link.
    explicit FakeLine(Failures failures, std::vector<bool>& rts) : m_failures(failures), m_rts(rts) {}

    // Counts every attempt, failed ones included, so tests can tell how often the link tried to
    // reopen; the line counts as open only when no open error is set.
    int open(const std::string&) override {
        const std::lock_guard lock(m_mutex);
        ++m_opens;
        m_open = m_openError == 0;
        return m_openError;
    }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    int configure(const SerialLineSettings&) override { return m_failures.configure; }
    int enableDriverRts() override { return m_failures.driverRts; }
    // Records every requested level in call order, even when it then returns the configured error.
    int setRts(bool raised) override {
        m_rts.push_back(raised);
        return m_failures.rts;
    }
    int setTimeouts(const SerialTimeouts& timeouts) override {
        m_timeouts = timeouts;
        return 0;
    }
    SerialTimeouts timeouts() const override { return m_timeouts; }
    // Never delivers bytes, so received is always 0. A read error set by setErrors is returned
    // before any wait. Otherwise the read waits for a cancel, either without limit or for up to
    // readWaitMs.
    int read(std::uint8_t*, int, int& received) override {
        received = 0;
        std::unique_lock lock(m_mutex);
        if (m_readError != 0)
            return m_readError;
        const auto cancelled = [this] {
            return m_cancelPending;
        };
        // The predicate is checked before blocking, so a cancel left pending from earlier ends
        // this read at once; with readWaitMs 0, wait_for returns immediately.
        if (m_failures.endlessReads)
            m_cancelled.wait(lock, cancelled);
        else
            m_cancelled.wait_for(lock, std::chrono::milliseconds(m_failures.readWaitMs), cancelled);
        // Consumes the cancel, so one cancelRead ends at most one read; when none arrived the wait
        // timed out and the read simply reports nothing.
        if (!std::exchange(m_cancelPending, false))
            return 0;
        // The lock is released before the lag, so cancelRead and discardCancel from other threads
        // are not blocked. A second cancel sent during the lag stays pending and would end the
        // next read at once, which AbortedReadLeavesNoCancelBehindForTheNextTransaction relies on.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(m_failures.cancelLagMs));
        return 0;
    }
    // Drops a pending cancel, so the next read waits its full time.
    void discardCancel() override {
        const std::lock_guard lock(m_mutex);
        m_cancelPending = false;
    }
    // The flag is set under the lock so that a read between checking the predicate and blocking
    // cannot miss it; the notification follows once the lock is released.
    void cancelRead() override {
        {
            const std::lock_guard lock(m_mutex);
            m_cancelPending = true;
        }
        m_cancelled.notify_all();
    }
    // A failing write reports 0 bytes written; otherwise it reports the whole length.
    int write(const std::uint8_t*, int length, int& written) override {
        const std::lock_guard lock(m_mutex);
        written = m_failures.write != 0 ? 0 : length;
        return m_failures.write;
    }
    // Nothing to purge, because reads never deliver bytes.
    void purgeReceive() override {}

    // From now on reads and writes fail with these errors (0: they work), as a line that vanished does.
    void setErrors(int read, int write) {
        const std::lock_guard lock(m_mutex);
        m_readError = read;
        // Overwrites the write failure given at construction, so setErrors(0, 0) also clears a
        // write error from Failures.
        m_failures.write = write;
    }
    // From now on the device cannot be opened (0: it can).
    void setOpenError(int error) {
        const std::lock_guard lock(m_mutex);
        m_openError = error;
    }
    int opens() const {
        const std::lock_guard lock(m_mutex);
        return m_opens;
    }

private:
    Failures m_failures;
    std::vector<bool>& m_rts;
    bool m_open = false;
    SerialTimeouts m_timeouts{};
    mutable std::mutex m_mutex;
    int m_readError = 0;
    int m_openError = 0;
    int m_opens = 0;
    std::condition_variable m_cancelled;
    // Set by cancelRead and cleared by one read or by discardCancel. It survives between reads, so
    // a cancel sent while no read waits ends the next one.
    bool m_cancelPending = false;
};

// The dialog the link is expected to show for an errno: strerror text, the caption naming the
// failed call, an Information icon and an Ok button, which the tests press.
MessageRequest systemError(const char* caption, int error) {
    return {.text = QString::fromLocal8Bit(std::strerror(error)),
            .caption = QString::fromLatin1(caption),
            .icon = DialogIcon::Information,
            .buttons = DialogButton::Ok};
}

// rts and line are declared before link, so both exist when link's initializer calls makeLine. If
// line were declared after link, its nullptr initializer would run later and overwrite the pointer
// makeLine set.
struct Link {
    explicit Link(FakeLine::Failures failures)
        : link(dialogs, SerialPortResolver({{1, QStringLiteral("/dev/fake")}}), makeLine(failures)) {}
    ScriptedOperatorDialogs dialogs;
    std::vector<bool> rts;
    // The link's own line, for changing how it fails.
    FakeLine* line = nullptr;
    TModThread link;

private:
    // Keeps a raw pointer to the fake before the unique_ptr is handed to the link, so tests can
    // change its failures later.
    std::unique_ptr<FakeLine> makeLine(FakeLine::Failures failures) {
        auto fake = std::make_unique<FakeLine>(failures, rts);
        line = fake.get();
        return fake;
    }
};

// A refused configure and a failed RTS change both raise the "SetCommState" dialog, yet OpenPort
// still succeeds and the link is left idle.
TEST(PortErrors, RefusedLineSettingsAreShownAndThePortStaysOpen) {
    for (const FakeLine::Failures failures :
         {FakeLine::Failures{.configure = EINVAL}, FakeLine::Failures{.rts = EIO}}) {
        Link l(failures);
        // Exactly one of the two codes is set in each case, so this picks the one the dialog
        // should name.
        const int error = failures.configure != 0 ? failures.configure : failures.rts;
        l.dialogs.expectMessage(systemError("SetCommState - GetLastError", error), DialogButton::Ok);
        EXPECT_TRUE(l.link.OpenPort(1, 3, 0, 1, 0));
        EXPECT_TRUE(l.link.isPortOpen());
        EXPECT_EQ(l.link.linkState(), lsIdle);
        EXPECT_TRUE(l.dialogs.problems().isEmpty()) << l.dialogs.problems().join(u'\n').toStdString();
    }
}

// A baud index the link has no setting for raises the "BuildCommDCB" dialog with EINVAL, and the
// old settings are kept.
TEST(PortErrors, CodesThatNameNoSettingAreShownAsAParseError) {
    Link l({});
    ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
    l.dialogs.expectMessage(systemError("BuildCommDCB - GetLastError", EINVAL), DialogButton::Ok);
    l.link.SetBaudIndex(9);
    // 2 is the drain delay of 9600 8N1 in the timing table, so the refused index changed nothing.
    EXPECT_EQ(l.link.TxDrainDelay.load(), 2u) << "the timings follow the settings the port kept";
    EXPECT_TRUE(l.dialogs.problems().isEmpty()) << l.dialogs.problems().join(u'\n').toStdString();
}

// A write error that does not mean a lost line ends the transaction after one attempt, and the
// port stays usable.
TEST(PortErrors, FailedWriteEndsTheTransactionWithoutRetry) {
    Link l({.write = EINVAL});
    ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
    l.link.Protocol = ModbusProtocolRtu;
    l.dialogs.expectMessage(systemError("WriteFile - GetLastError", EINVAL), DialogButton::Ok);
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
    EXPECT_EQ(l.link.LastResult.load(), lrNotAbleToSend);
    EXPECT_EQ(l.link.attemptCounter(), 1);
    // The request is traced before the write fails, then "Sending Error" follows.
    EXPECT_EQ(l.link.trace(), QStringLiteral("S= 01 03 00 02 00 01 25 CA \r\nSending Error"));
    EXPECT_EQ(l.link.linkState(), lsIdle);
    EXPECT_TRUE(l.dialogs.problems().isEmpty()) << l.dialogs.problems().join(u'\n').toStdString();
}

// A lost line closes the port but keeps its number. A read loss ends as lrTimedOut and a write
// loss as lrNotAbleToSend, each after a single attempt, and the next transaction reopens the port.
TEST(PortErrors, ALostLineIsClosedAndTheNextTransactionOpensItAgain) {
    const struct {
        const char* name;
        int readError;
        int writeError;
        const char* caption;
    } cases[] = {
        {"hang-up while waiting for the reply", EIO, 0, "ReadFile - GetLastError"},
        {"adapter gone when writing", 0, EIO, "WriteFile - GetLastError"},
        {"device removed when writing", 0, ENXIO, "WriteFile - GetLastError"},
        {"device removed while reading", ENODEV, 0, "ReadFile - GetLastError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Link l({});
        ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
        l.link.Protocol = ModbusProtocolRtu;
        l.line->setErrors(c.readError, c.writeError);
        // Only one of the two codes is nonzero, so their sum is the code the dialog should show.
        l.dialogs.expectMessage(systemError(c.caption, c.readError + c.writeError), DialogButton::Ok);
        EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
        EXPECT_EQ(l.link.LastResult.load(), c.readError != 0 ? lrTimedOut : lrNotAbleToSend);
        EXPECT_EQ(l.link.attemptCounter(), 1) << "not retried on a line that is gone";
        EXPECT_FALSE(l.link.isPortOpen());
        EXPECT_EQ(l.link.portNumber(), 1) << "the port is still the operator's";

        // The adapter is back: the next transaction opens the port again and sends.
        l.line->setErrors(0, 0);
        // With reads that return nothing at once, one try ends the reopened transaction timed out
        // without further attempts.
        l.link.Tries = 1;
        EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
        EXPECT_EQ(l.link.LastResult.load(), lrTimedOut) << "sent, and no reply came";
        EXPECT_TRUE(l.link.isPortOpen());
        // Two opens: the initial OpenPort and the reopen made by this transaction.
        EXPECT_EQ(l.line->opens(), 2);
        EXPECT_TRUE(l.dialogs.problems().isEmpty()) << l.dialogs.problems().join(u'\n').toStdString();
    }
}

// While the device cannot be opened, each transaction tries one reopen, shows the "CreateFile"
// dialog and sends nothing; once opening works again, transactions go through.
TEST(PortErrors, APortThatWillNotOpenAgainIsSaidSoUntilItIsBack) {
    Link l({});
    ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
    l.link.Protocol = ModbusProtocolRtu;
    l.link.Tries = 1;
    l.line->setErrors(EIO, 0);
    l.dialogs.expectMessage(systemError("ReadFile - GetLastError", EIO), DialogButton::Ok);
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);

    l.line->setErrors(0, 0);
    l.line->setOpenError(ENOENT);
    for (int transaction = 0; transaction < 2; ++transaction) {
        l.dialogs.expectMessage(systemError("CreateFile - GetLastError", ENOENT), DialogButton::Ok);
        EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
        EXPECT_EQ(l.link.LastResult.load(), lrNotAbleToSend);
        // The transaction fails before any send, so no attempt is counted.
        EXPECT_EQ(l.link.attemptCounter(), 0) << "nothing sent";
        EXPECT_EQ(l.link.portNumber(), 1);
    }
    // Three opens: the initial one and one failed reopen for each of the two transactions.
    EXPECT_EQ(l.line->opens(), 3);

    l.line->setOpenError(0);
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
    EXPECT_EQ(l.link.LastResult.load(), lrTimedOut);
    EXPECT_TRUE(l.link.isPortOpen());
    EXPECT_TRUE(l.dialogs.problems().isEmpty()) << l.dialogs.problems().join(u'\n').toStdString();
}

// After an explicit ClosePort, a transaction on a lost port is refused as busy and no reopen is
// tried.
TEST(PortErrors, ReleasingALostPortKeepsItClosed) {
    Link l({});
    ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
    l.link.Protocol = ModbusProtocolRtu;
    l.line->setErrors(EIO, 0);
    l.dialogs.expectMessage(systemError("ReadFile - GetLastError", EIO), DialogButton::Ok);
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
    l.line->setErrors(0, 0);
    l.link.ClosePort();
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkBusy);
    // Still only the initial open.
    EXPECT_EQ(l.line->opens(), 1);
    EXPECT_TRUE(l.dialogs.problems().isEmpty()) << l.dialogs.problems().join(u'\n').toStdString();
}

// Byte counts of 0 and 255 are refused before anything is sent. A protocol code the link does not
// know gives lrProtocolUnknown, with a trace of just "Unknown Protocol".
TEST(PortErrors, ByteCountsOutsideTheFrameAreRefusedBeforeSending) {
    Link l({});
    ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
    std::uint8_t value[255] = {};
    EXPECT_EQ(l.link.ReadRegisters(value, 1, 2, 0), LinkFailed);
    EXPECT_EQ(l.link.LastResult.load(), lrNotAbleToSend);
    EXPECT_EQ(l.link.WriteRegisters(value, 1, 2, 255), LinkFailed);
    EXPECT_EQ(l.link.attemptCounter(), 0);
    l.link.Protocol = 7;
    EXPECT_EQ(l.link.ReadRegisters(value, 1, 2, 2), LinkFailed);
    EXPECT_EQ(l.link.LastResult.load(), lrProtocolUnknown);
    EXPECT_EQ(l.link.trace(), QStringLiteral("Unknown Protocol"));
    EXPECT_EQ(l.link.resultText(), QStringLiteral("Last Result: Protocol Unknown"));
}

// A reception that never goes quiet is aborted once it has run for 5000 ms, without a retry; the
// upper bound allows for scheduling delay.
TEST(PortErrors, AttemptStillReceivingAfter5000msIsGivenUp) {
    Link l({.endlessReads = true});
    ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
    l.link.Protocol = ModbusProtocolRtu;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 5000);
    EXPECT_LT(elapsed, 7000);
    EXPECT_EQ(l.link.LastResult.load(), lrAborted);
    EXPECT_EQ(l.link.attemptCounter(), 1) << "not retried";
    EXPECT_TRUE(l.link.trace().endsWith(QStringLiteral("\r\nError on communications bus")));
    EXPECT_EQ(l.link.linkState(), lsIdle);
}

TEST(PortErrors, AbortedReadLeavesNoCancelBehindForTheNextTransaction) {
    // The abort cancels the read; the handler then takes a while (a setting change reconfigures the port), and the
    // end of the aborted transaction cancels again while the worker is still on its way out of the first read.
    // The next transaction must still wait its whole response time-out.
    Link l({.readWaitMs = 300, .cancelLagMs = 100});
    ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
    l.link.Protocol = ModbusProtocolRtu;
    l.link.Tries = 1;
    // The timer fires 50 ms into the 300 ms read wait, and the handler sleeps 30 ms to make it
    // slow. Only this Abort can produce lrAborted, so the test relies on ReadRegisters processing
    // events while it waits.
    QTimer::singleShot(50, [&] {
        l.link.Abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
    EXPECT_EQ(l.link.LastResult.load(), lrAborted);
    // With one try, a transaction that gets no reply must last at least readWaitMs; a stale cancel
    // would end the read at once.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(l.link.LastResult.load(), lrTimedOut);
    EXPECT_GE(elapsed, 300) << "the read ended at once on a cancel meant for the aborted one";
}

// When the driver can drive RTS the link never touches it; when the driver refuses, the link sets
// ManualRts and drives RTS itself.
TEST(RtsControl, LinkDrivesRtsOnlyWhenTheDriverCannot) {
    for (const bool driverCan : {false, true}) {
        Link l({.driverRts = driverCan ? 0 : ENOTTY});
        l.link.Protocol = ModbusProtocolRtu;
        ASSERT_TRUE(l.link.OpenPort(1, 3, 0, 0, 0));
        EXPECT_EQ(l.link.ManualRts.load(), !driverCan);
        // Opening a tty raises RTS; when the link drives it, the line rests with RTS off between transmissions.
        EXPECT_EQ(l.rts, driverCan ? std::vector<bool>{} : std::vector<bool>{false});
        l.link.Tries = 2;
        EXPECT_EQ(l.link.ReadRegisters(nullptr, 1, 2, 2), LinkFailed);
        EXPECT_EQ(l.link.LastResult.load(), lrTimedOut);
        // With two tries, the manual sequence is the resting false set at open, then true while
        // sending and false afterwards for each attempt: five entries.
        EXPECT_EQ(l.rts, driverCan ? std::vector<bool>{} : std::vector<bool>({false, true, false, true, false}));
        // These match the Intervals table: 5 is the RTU default, and 16 is the floor that applies
        // while RTS is driven manually.
        EXPECT_EQ(l.link.timeouts().readInterval, driverCan ? 5u : 16u);
    }
}

} // namespace
