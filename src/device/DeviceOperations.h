#pragma once

#include "DeviceContext.h"
#include "ParameterStore.h"
#include "TransferReport.h"

#include <QString>
#include <functional>
#include <optional>

// The operations on the connected instrument: connect and identify, read and write the whole configuration, refresh
// the runtime values and clear the total, restart, and the clock and calibration values for the next write. Each runs
// on the calling thread, one transaction at a time; the link keeps the event loop running while it waits, and the view
// keeps the window disabled meanwhile.
class DeviceOperations {
public:
    DeviceOperations(DeviceContext& context, ReportEnvironment reports);

    // "Connect device": identifies the instrument; "Release device" while one is connected: forgets it, no traffic.
    void ConnectButtonClick();
    // Identifies the instrument on the bus and selects its model; true when a known model was selected.
    bool IdentifyDevice();
    // "Read device": reads the whole configuration of the identified instrument into the store.
    void DownloadButtonClick();
    // "Refresh" and "Clear Total" of the runtime values page.
    void RefeshButtonClick();
    void ClearTotalButtonClick();
    // "Write to device": writes the whole configuration of the store into the identified instrument.
    void UploadButtonClick();

    // "Restart device": restarts the instrument at the bus address and identifies it again afterwards.
    void RestartButtonClick();
    // The clock buttons prepare the instrument's time and date for the next write: "Reset time" lets the operator
    // type a time, "Use local time" takes the computer's; "Use current date" puts today into the date.
    void btnUpdateTimeClick();
    void btnUpdateDateClick();
    // The "Calibrate" buttons take the operator's new Tune Min or Tune Max for the next write.
    void CalTuneMinClick();
    void CalTuneMaxClick();

    // True while an operation runs. A window must not be destroyed then: the operation is using it.
    bool busy() const { return m_running > 0; }
    // Called each time the last running operation has ended (the window closes then if a close was deferred).
    void setOnIdle(std::function<void()> onIdle) { m_onIdle = std::move(onIdle); }

    // The report of the latest read or write that had a failed item; empty when none had.
    const QString& lastReportPath() const { return m_lastReportPath; }

    // How the latest operation ended, for callers that have no message box to look at (the command-line tool).
    enum class Outcome {
        Done,
        // A read or write reached its end, but items failed and the operator passed them over (they are listed in
        // the report).
        ItemsPassedOver,
        // A transaction or an item failed, the instrument did not answer, or the operator declined.
        Failed,
        // Another instrument than the identified one answered the identity check, or a read found another serial
        // number on the Others page than the identified one.
        OtherInstrument,
        // The context's stop request ended a write between two items.
        Interrupted,
    };
    Outcome lastOutcome() const { return m_outcome; }

private:
    // Counts an operation as running for its whole scope; the last one to end calls the idle callback.
    class Running {
    public:
        explicit Running(DeviceOperations& operations) : m_operations(operations) { ++m_operations.m_running; }
        ~Running() {
            if (--m_operations.m_running == 0 && m_operations.m_onIdle)
                m_operations.m_onIdle();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        DeviceOperations& m_operations;
    };
    enum class ItemOutcome { Done, Stop };

    // Reads one item into the store; received gets the value when it arrived (not after a failure passed over).
    ItemOutcome readItem(TransferReport& report, const QString& control, const QString& label,
                         std::optional<std::uint64_t>* received = nullptr);
    ItemOutcome readLinearisationTable(TransferReport& report);
    void putValue(const QString& control, std::uint64_t value);
    struct IdentityCheck {
        QString title;
        // The title of the message when no instrument answered; empty: the same title.
        QString noAnswerTitle{};
        // Another instrument answered: the home page is shown, where it can be identified.
        bool homeOnOtherInstrument = false;
    };
    // The identity check before every transfer: false (with the message shown) when another instrument or none
    // answered.
    bool sameInstrumentFor(const IdentityCheck& check);
    // After a whole transfer: the runtime page, when the model has one, is shown and read, after the transfer's
    // update batch ended so that the displays refresh; false when that read failed.
    bool readRuntimeAtEnd(ParameterStore::BatchScope& transfer);
    void calibrate(ParameterKey calibrationEdit, ParameterKey tuneEdit, bool& calibrated);

    DeviceContext& m_context;
    ReportEnvironment m_reports;
    int m_running = 0;
    std::function<void()> m_onIdle;
    QString m_lastReportPath;
    Outcome m_outcome = Outcome::Failed;
};
