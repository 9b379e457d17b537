#pragma once

#include "DeviceSession.h"
#include "LinkBinding.h"
#include "LinkSettings.h"
#include "ModThread.h"
#include "OperatorQuestions.h"
#include "ScriptedOperatorDialogs.h"
#include "SimInProcessBus.h"
#include "StartedSimulator.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

// One request as the instrument saw it.
struct Request {
    int function = 3;
    int reg = 0;
    int count = 0;
    int address = 1;
    bool operator==(const Request&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Request& request);
// The requests of journal entries, in their order.
std::vector<Request> requestsOf(const std::vector<sim::JournalEntry>& entries);

// The simulated instrument, and the device operations on a widget-free configuration store with a scripted operator
// and a recording view. The instrument answers in-process as a register bus, at memory speed; with `wire` it sits on a
// pseudo-terminal behind the program's own link, for what only the line shows (the link following the instrument's
// bus settings, time-outs and framing on the wire). Reports go to a temporary folder, the clock stands at 2015-08-12
// 14:25:30.
class DeviceTestBench {
public:
    struct Options {
        QString model = QStringLiteral("R412-A-LP");
        std::uint32_t serial = 1234;
        std::uint32_t version = 30105;
        std::vector<sim::FaultRule> faults{};
        int responseTimeOutMs = 200;
        // How long the instrument stays silent after a restart command.
        int restartMs = 1500;
        // The instrument on a pseudo-terminal behind the link, rather than in-process. The options below marked "line"
        // need it.
        bool wire = false;
        // The instrument's bus address, which the operations also address.
        std::uint8_t address = 1;
        // The line speed of instrument and link, an index of the port setup's speed list (3: 9600).
        int speedIndex = 3;
        // The instrument's data-log lists (the simulator's own when none are given).
        std::optional<std::vector<sim::LogList>> logLists{};
        // The framing of both ends.
        bool ascii = false;
        // Line: the link's speed where it differs from the instrument's (one that answers at any speed, below).
        std::optional<int> linkSpeedIndex{};
        // Line: how the instrument meets it, at the wire time of its speed, or at once.
        sim::ServerOptions server{};
    };

    explicit DeviceTestBench(Options options);
    DeviceTestBench() : DeviceTestBench(Options{}) {}

    // The requests answered or refused by the instrument so far, and a fresh start for the next operation.
    std::vector<Request> requests();
    // The same with everything the instrument saw of them (the registers written, the event).
    std::vector<sim::JournalEntry> entries();
    void clearJournal();
    // A raw register write or read of n bytes from outside the operations, for setting up the instrument.
    bool write(int reg, int bytes, std::uint64_t value);
    std::uint64_t read(int reg, int bytes);
    // The instrument itself, wherever it sits.
    void addFault(const sim::FaultRule& fault);
    void setFlowRate(std::int32_t flowRate);
    sim::LineSettings instrumentLine();
    // The bus the operations talk on: the link, or the in-process instrument.
    RegisterBus& bus();

    QString problems() const;
    QString reportFolder() const;

    QTemporaryDir dir;
    // With `wire`: the instrument on its pseudo-terminal and the link to it.
    std::unique_ptr<StartedSimulator> simulator;
    ScriptedOperatorDialogs dialogs;
    std::unique_ptr<TModThread> link;
    // Without: the instrument as a register bus.
    std::unique_ptr<sim::InProcessBus> instrument;
    // The link's settings, bound to the link once it is open (with `wire`); the bus address the operations send to
    // is theirs. In-process there is no link: the instrument's bus is always on the instrument's line, and takes the
    // tries from the settings.
    LinkSettings linkSettings;
    std::unique_ptr<LinkBinding> binding;
    // The device code as duzozar-cli composes it, with the recording view.
    HeadlessSession<> session;
    // The session's parts under the names the tests use.
    TDarizState& state = session.state;
    ParameterValues* const store = &session.store;
    ParameterFiles* const files = &session.files;
    HeadlessTransferView* const view = &session.view;
    LinkFollow& follow = session.follow;
    DeviceContext* const context = &session.context;
    DeviceOperations* const operations = &session.operations;

private:
    // The in-process instrument's journal, kept on the test's own thread.
    std::vector<sim::JournalEntry> m_entries;
};

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
