// write-config --dry-run: the write runs on a recording bus, and the requests it would have sent are listed. Nothing
// is written to the instrument; the write's own reads (its identity check and the runtime values at its end) go to it.
#include "CliCommands.h"
#include "CliExitCodes.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "FollowInstrument.h"
#include "LinkSettings.h"
#include "ModbusCodec.h"
#include "ParameterCatalogue.h"
#include "RegisterBus.h"
#include "ValueTexts.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <vector>

namespace {

// One request as the write would have sent it.
struct RecordedRequest {
    std::uint8_t function = ModbusReadHoldingRegisters;
    std::uint8_t address = 0;
    std::uint16_t reg = 0;
    int count = 0;
    // The registers of a write as they would go on the line, most significant byte first.
    std::vector<std::uint16_t> data{};
};

// Lists every request. A write is kept from the instrument and succeeds; a read goes to the instrument, at the address
// it had when the dry run began: no write reached it, so a new bus address the write sets has not moved it.
class RecordingBus : public RegisterBus {
public:
    RecordingBus(RegisterBus& instrument, std::uint8_t address) : m_instrument(instrument), m_address(address) {}

    int ReadRegisters(std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg, std::uint8_t byteCount) override {
        requests.push_back(RecordedRequest{.address = slave, .reg = reg, .count = (byteCount + 1) / 2});
        m_lastWasRead = true;
        return m_instrument.ReadRegisters(buffer, m_address, reg, byteCount);
    }

    int WriteRegisters(const std::uint8_t* buffer, std::uint8_t slave, std::uint16_t reg,
                       std::uint8_t byteCount) override {
        // The request as the link frames it, so that the registers listed are those the line would carry.
        std::vector<std::uint8_t> frame(ModbusFrameBufferSize);
        m_lastWasRead = false;
        m_writeResult = BuildWriteRequest(ModbusProtocolRtu, false, slave, reg, byteCount, buffer, frame.data()) == 0
                            ? lrNotAbleToSend
                            : lrSuccess;
        if (m_writeResult != lrSuccess)
            return LinkFailed;
        constexpr std::size_t kDataStart = 7;
        RecordedRequest request{.function = ModbusWriteMultipleRegisters, .address = slave, .reg = reg};
        for (std::size_t i = kDataStart; i + 1 < kDataStart + frame[kDataStart - 1]; i += 2)
            request.data.push_back(static_cast<std::uint16_t>((frame[i] << 8) | frame[i + 1]));
        request.count = static_cast<int>(request.data.size());
        requests.push_back(std::move(request));
        return LinkSuccess;
    }

    LastResultCode lastResult() const override { return m_lastWasRead ? m_instrument.lastResult() : m_writeResult; }
    std::uint32_t exceptionCode() const override { return m_instrument.exceptionCode(); }
    bool hasPort() const override { return m_instrument.hasPort(); }

    std::vector<RecordedRequest> requests;

private:
    RegisterBus& m_instrument;
    std::uint8_t m_address;
    bool m_lastWasRead = false;
    LastResultCode m_writeResult = lrNone;
};

// The link stays on the instrument's line, which nothing written has changed; the requests after a new bus address
// are listed with it, as the write would send them.
class DryRunFollow : public FollowInstrument {
public:
    explicit DryRunFollow(std::uint8_t address) : busAddress(address) {}

    void SetSpeed(int) override {}
    void SetProtocol(bool) override {}
    void SetDataBits(int) override {}
    void SetParity(int) override {}
    // Address 0 is the broadcast address, which no instrument answers from.
    void SetBusAddress(int address) override {
        if (address != 0)
            busAddress = static_cast<std::uint8_t>(address);
    }
    void SetTries(int tries) override { m_tries = tries; }
    int GetTries() const override { return m_tries; }

    std::uint8_t busAddress;

private:
    int m_tries = 1;
};

// The data of a request as hexadecimal words; a write that carries the password shows it masked, as the transfer
// reports do.
QString registersText(const RecordedRequest& request) {
    static const int passwordRegister = ParameterCatalogue::find(QStringLiteral("OthersPasswordEdit"))->registerAddress;
    if (request.function == ModbusWriteMultipleRegisters && request.reg <= passwordRegister &&
        passwordRegister < request.reg + request.count)
        return ValueTexts::maskedPassword();
    QStringList words;
    for (const std::uint16_t word : request.data)
        words << QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    return words.join(u',');
}

} // namespace

int dryRunWrite(CliSession& real, const CliOptions& options) {
    const QTemporaryDir reports;
    if (!reports.isValid()) {
        real.output.error(QStringLiteral("cannot set up the dry run: %1").arg(reports.errorString()));
        return CliExit::FileProblem;
    }
    const auto address = static_cast<std::uint8_t>(real.linkSettings.busAddress());
    RecordingBus bus(real.context.bus, address);
    DryRunFollow follow(address);
    DeviceContext context{.bus = bus,
                          .busAddress = [&follow] { return follow.busAddress; },
                          .state = real.state,
                          .store = real.store,
                          .dialogs = real.dialogs,
                          .view = real.view,
                          .follow = follow,
                          .stopRequested = real.context.stopRequested};
    ReportEnvironment environment = real.environment.reports;
    environment.folder = reports.path();
    environment.fallbackFolder = reports.path();
    DeviceOperations operations(context, environment);
    // The dry run's closing messages are not the instrument's: only its requests are shown.
    real.dialogs.setQuiet(true);
    CliAnswers::write(real.dialogs);
    operations.UploadButtonClick();
    real.dialogs.setQuiet(false);

    QJsonArray requests;
    for (const RecordedRequest& request : bus.requests) {
        const bool write = request.function == ModbusWriteMultipleRegisters;
        requests.append(QJsonObject{{QStringLiteral("function"), request.function},
                                    {QStringLiteral("register"), request.reg},
                                    {QStringLiteral("count"), request.count},
                                    {QStringLiteral("address"), request.address},
                                    {QStringLiteral("data"), registersText(request)}});
        if (!options.json)
            real.output.print(QStringLiteral("%1 address %2 register %3 count %4%5")
                                  .arg(write ? QStringLiteral("write") : QStringLiteral("read"))
                                  .arg(request.address)
                                  .arg(request.reg)
                                  .arg(request.count)
                                  .arg(write ? QStringLiteral(": ") + registersText(request) : QString()));
    }
    if (options.json)
        real.output.printJson({{QStringLiteral("requests"), requests}});
    if (operations.lastOutcome() != DeviceOperations::Outcome::Done) {
        real.output.error(QStringLiteral("the write did not run to its end; the list ends there"));
        return CliExit::BusFailure;
    }
    return CliExit::Success;
}
