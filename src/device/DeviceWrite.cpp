// "Write to device": the configuration in the store, page by page, into the identified instrument.
#include "DarizState.h"
#include "DeviceOperations.h"
#include "FollowInstrument.h"
#include "ModelCatalogue.h"
#include "OperatorDialogs.h"
#include "ParameterCatalogue.h"
#include "ParameterRules.h"
#include "ParameterStore.h"
#include "RegisterAccess.h"
#include "RuntimeReadout.h"
#include "TransferView.h"
#include "ValueTexts.h"
#include "WriteOrder.h"

#include <optional>

namespace {

const QString kCaption = QStringLiteral("Write Device");
constexpr int kEntrySelectRegister = 13;
constexpr int kEntryRegister = 1024;
constexpr int kEntryBytes = 6;
constexpr std::uint64_t kEntryFieldMask = 0xFFFFFF;
// The error text of an item whose edit holds no decimal integer: it is not sent at all.
const QString kNotANumber = QStringLiteral("not a number");
// The speed list of the instrument has "9600 HP" at 4, which the link runs at 9600; from 5 on both lists agree.
constexpr int kSpeed9600Hp = 4;
constexpr int kLinkSpeed9600 = 3;

// A value the link can carry: a signed 32-bit number, or an unsigned one up to 32 bits (the ratespan shows
// 2147483648 and above as it reads them).
std::optional<std::int64_t> decimalValue(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value < INT32_MIN || value > static_cast<qint64>(UINT32_MAX))
        return std::nullopt;
    return value;
}

// What the instrument holds after a write that a stop request ended.
QString interruptionText(const QString& lastWritten) {
    if (lastWritten.isEmpty())
        return QStringLiteral("The write was interrupted before the first item: the device is unchanged.");
    return QStringLiteral("The write was interrupted after %1: the device now holds a partial configuration. Write "
                          "the whole configuration again.")
        .arg(lastWritten);
}

// One run of "Write to device": the report, the stop flag and the operator's context.
class WriteRun {
public:
    WriteRun(DeviceContext& context, TransferReport& report, std::function<QDateTime()> now)
        : m_context(context), m_report(report), m_now(std::move(now)) {}

    // Writes the communication delay, the unit type and every group of a shown page; false when the operator
    // stopped the run.
    bool writeAll();
    // A linearisation row could not be written: the run is not a success even when the operator was not asked.
    bool tableFailed() const { return m_tableFailed; }
    // The context's stop request ended the run between two items.
    bool interrupted() const { return m_interrupted; }
    // The label of the last item the instrument took; empty while none has been written.
    const QString& lastWritten() const { return m_lastWritten; }

private:
    struct ItemValue {
        std::optional<std::int64_t> value{};
        // As the report shows it.
        QString shown{};
    };

    bool holds(WriteWhen when) const;
    ItemValue valueOf(const ParameterDef& def);
    bool writeItem(const WriteItem& item, bool showItem = true);
    bool stopRequested();
    void followInstrument(const QString& control, std::int64_t value);
    bool writeLinearisationTable();
    bool writeGroup(const WriteGroup& group);
    void visit(const QString& page);

    DeviceContext& m_context;
    TransferReport& m_report;
    std::function<QDateTime()> m_now;
    bool m_stopped = false;
    bool m_tableFailed = false;
    bool m_interrupted = false;
    QString m_lastWritten{};
};

bool WriteRun::holds(WriteWhen when) const {
    const ParameterStore& store = m_context.store;
    const TDarizState& state = m_context.state;
    const bool hand = store.optionIndex(Param::FlowmeterConversionGroup) == 0;
    switch (when) {
    case WriteWhen::Always:
        return true;
    case WriteWhen::UnitTypeHand:
        return hand;
    case WriteWhen::UnitTypeNotHand:
        return !hand;
    case WriteWhen::TuneMinCalibrated:
        return state.TuneMinCalibrated;
    case WriteWhen::TuneMaxCalibrated:
        return state.TuneMaxCalibrated;
    case WriteWhen::DatabitsEnabled:
        return ParameterRules::databitsEnabled(store.optionIndex(Param::CommunicProtocolGroup));
    case WriteWhen::ClockChanged:
        return state.ClockChanged;
    case WriteWhen::PasswordGiven:
        return !store.text(Param::OthersPasswordEdit).isEmpty();
    }
    return false;
}

WriteRun::ItemValue WriteRun::valueOf(const ParameterDef& def) {
    ParameterStore& store = m_context.store;
    const ParameterKey key = ParameterKey::fromName(def.name);
    const auto number = [](std::int64_t value) {
        return ItemValue{.value = value, .shown = QString::number(value)};
    };
    switch (def.encoding) {
    case RegisterEncoding::Index:
        return number(store.optionIndex(key));
    case RegisterEncoding::Decimal:
    case RegisterEncoding::UnsignedDecimal:
    case RegisterEncoding::PasswordDigits: {
        const QString text = store.text(key);
        ItemValue item{.value = decimalValue(text), .shown = text};
        // The instrument takes no filter of 0; 1 is the least filtering it has.
        if (key == Param::AnalogFilterEdit && item.value == 0)
            item.value = 1;
        if (item.value)
            item.shown = QString::number(*item.value);
        if (def.encoding == RegisterEncoding::PasswordDigits)
            item.shown = ValueTexts::maskedPassword();
        return item;
    }
    case RegisterEncoding::TimeHhmm:
        return number(ValueTexts::hhmm(store.time(key)));
    case RegisterEncoding::TimeHhmmss:
        // A disabled clock picker means "use the computer's time": the time of this very write.
        if (!store.isEnabled(key)) {
            store.setEnabled(key, true);
            return number(ValueTexts::hhmmss(m_now().time()));
        }
        return number(ValueTexts::hhmmss(store.time(key)));
    case RegisterEncoding::DateYymmdd:
        return number(ValueTexts::yymmdd(store.date(key)));
    case RegisterEncoding::None:
    case RegisterEncoding::LinearisationEntry:
    case RegisterEncoding::ModelName:
    case RegisterEncoding::VersionText:
    case RegisterEncoding::SerialDigits:
        break;
    }
    throw UnknownParameter(def.name);
}

// A stop request is taken only between items, so the instrument never holds a linearisation entry selected but not
// written; it stops the run as the operator's "No" does, with its line in the report.
bool WriteRun::stopRequested() {
    if (!m_interrupted && m_context.stopRequested && m_context.stopRequested()) {
        m_interrupted = true;
        m_stopped = true;
        m_report.recordInterruption(m_lastWritten);
    }
    return m_interrupted;
}

// Writes one item; a failure is reported and the operator decides. False once the run is stopped.
bool WriteRun::writeItem(const WriteItem& item, bool showItem) {
    if (stopRequested())
        return false;
    const ParameterDef* def = ParameterCatalogue::find(item.control);
    if (!def || def->writeBytes == 0)
        throw UnknownParameter(item.control);
    const bool placeholder = !item.placeholderLabel.isEmpty();
    const QString label = placeholder ? item.placeholderLabel : def->writeLabel;
    if (showItem) {
        m_context.view.focusItem(item.control);
        m_context.view.setItemHighlighted(item.control, true);
    }
    const ItemValue value = placeholder ? ItemValue{.value = WriteOrder::KFactorPlaceholder,
                                                    .shown = QString::number(WriteOrder::KFactorPlaceholder)}
                                        : valueOf(*def);
    const bool written = value.value && RegisterAccess::write(m_context, def->registerAddress, def->writeBytes,
                                                              static_cast<std::uint64_t>(*value.value));
    if (showItem)
        m_context.view.setItemHighlighted(item.control, false);
    if (written) {
        m_lastWritten = label;
        if (!placeholder)
            followInstrument(item.control, *value.value);
    } else {
        const QString error = value.value ? RegisterAccess::failureText(m_context) : kNotANumber;
        m_stopped = m_report.AskContinueAfterError(label, value.shown, error);
    }
    // A tune value is written once per calibration: its calibration edit empties whether it went through or not.
    if (item.control == QStringLiteral("AnalogTuneMinEdit"))
        m_context.store.setText(Param::CalTuneMinEdit, QString());
    else if (item.control == QStringLiteral("AnalogTuneMaxEdit"))
        m_context.store.setText(Param::CalTuneMaxEdit, QString());
    return !m_stopped;
}

// The instrument takes a new line setting after its reply; the link changes with it so the rest of the write still
// reaches the instrument.
void WriteRun::followInstrument(const QString& control, std::int64_t value) {
    FollowInstrument& follow = m_context.follow;
    const auto index = static_cast<int>(value);
    if (control == QStringLiteral("CommunicSpeedGroup"))
        follow.SetSpeed(index == kSpeed9600Hp ? kLinkSpeed9600 : index);
    else if (control == QStringLiteral("CommunicAddressEdit"))
        follow.SetBusAddress(static_cast<int>(value & 0xFF));
    else if (control == QStringLiteral("CommunicProtocolGroup") && index != 0)
        follow.SetProtocol(index == 1);
    else if (control == QStringLiteral("CommunicDatabitsGroup"))
        follow.SetDataBits(index);
    else if (control == QStringLiteral("CommunicParityGroup"))
        follow.SetParity(index);
}

// The fifteen entries, each after its entry selector. The first row that cannot be written ends the table without
// a question, but its line goes into the report and the run cannot end as a success. False when a stop request
// ended the run.
bool WriteRun::writeLinearisationTable() {
    const QString entries = QStringLiteral("ScrollBox1");
    m_context.view.setItemHighlighted(entries, true);
    const QStringList& rows = ParameterCatalogue::linearisationRows();
    for (int k = 0; k < rows.size(); ++k) {
        if (stopRequested())
            break;
        m_context.view.showLinearisationRow(k);
        const QString label = QStringLiteral("Linearization - Frequencies ") + rows[k];
        // The M-factor display is one digit, the decimal separator and six digits: the millionths without it.
        QString factorText = m_context.store.text(ParameterKey::fromName(QStringLiteral("MFactorLabel") + rows[k]));
        factorText.remove(1, 1);
        const std::optional<std::int64_t> factor = decimalValue(factorText);
        const std::optional<std::int64_t> frequency =
            decimalValue(m_context.store.text(ParameterKey::fromName(QStringLiteral("FrequencyEdit") + rows[k])));
        QString error;
        if (!factor || !frequency) {
            error = kNotANumber;
        } else {
            const std::uint64_t entry = ((static_cast<std::uint64_t>(*factor) & kEntryFieldMask) << 24) |
                                        (static_cast<std::uint64_t>(*frequency) & kEntryFieldMask);
            if (!RegisterAccess::write(m_context, kEntrySelectRegister, 1, static_cast<std::uint64_t>(k)) ||
                !RegisterAccess::write(m_context, kEntryRegister, kEntryBytes, entry))
                error = RegisterAccess::failureText(m_context);
            else
                m_lastWritten = label;
        }
        if (!error.isEmpty()) {
            m_report.recordFailure(label, QString::number(k), error);
            m_tableFailed = true;
            break;
        }
    }
    m_context.view.setItemHighlighted(entries, false);
    return !m_interrupted;
}

void WriteRun::visit(const QString& page) {
    m_context.view.setActivePage(page);
    m_context.view.setPageHighlighted(page, true);
}

bool WriteRun::writeGroup(const WriteGroup& group) {
    visit(group.page);
    for (const WriteItem& item : group.items) {
        if (item.control == QString::fromLatin1(WriteOrder::linearisationTable)) {
            if (!writeLinearisationTable())
                return false;
        } else if (holds(item.when) && !writeItem(item)) {
            return false;
        }
    }
    return true;
}

bool WriteRun::writeAll() {
    TransferView& view = m_context.view;
    for (const LeadingItem& item : WriteOrder::leadingItems()) {
        if (!view.isPageShown(item.page))
            continue;
        if (item.shown)
            visit(item.page);
        if (!writeItem(WriteItem{.control = item.control}, item.shown))
            return false;
    }
    for (const WriteGroup& group : WriteOrder::groups())
        if (view.isPageShown(group.page) && !writeGroup(group))
            return false;
    return true;
}

} // namespace

void DeviceOperations::UploadButtonClick() {
    const Running running(*this);
    m_outcome = Outcome::Failed;
    TDarizState& state = m_context.state;
    TransferView& view = m_context.view;
    OperatorDialogs& dialogs = m_context.dialogs;
    ParameterStore::BatchScope transfer = m_context.store.beginBatch(ParameterStore::Batch::Update);
    TransferReport report(TransferReport::Kind::Write, state, dialogs, m_reports);
    const auto earlyExit = [&] {
        transfer.end();
        view.setWindowEnabled(true);
    };
    const auto error = [&](const QString& text) {
        dialogs.showMessage(
            MessageRequest{.text = text, .caption = kCaption, .icon = DialogIcon::Error, .buttons = DialogButton::Ok});
    };

    // An entry still in progress is checked now, so what is written is what the checks allowed.
    m_context.store.commitPendingEdit();
    const QString change = QStringLiteral("This will change the configuration in the device.");
    const DialogButton answer =
        dialogs.showMessage(MessageRequest{.text = change + QStringLiteral("\r\n\r\nDo you want to continue?"),
                                           .caption = QStringLiteral("Write to device"),
                                           .icon = DialogIcon::Question,
                                           .buttons = DialogButton::Yes | DialogButton::No,
                                           .id = MessageId::ConfirmWrite,
                                           .statement = change});
    const bool confirmed = answer == DialogButton::Yes;
    if (confirmed) {
        if (state.DeviceMode == -1) {
            error(QStringLiteral("No device found."));
            earlyExit();
            return;
        }
        view.setWindowEnabled(false);
        if (!sameInstrumentFor({.title = kCaption, .homeOnOtherInstrument = true})) {
            earlyExit();
            return;
        }

        view.setStatusText(1, QStringLiteral(" Status: writing values to the device..."));
        view.setPageHighlighted(view.activePage(), false);
        WriteRun run(m_context, report, m_reports.now);
        const bool outcome = run.writeAll() && readRuntimeAtEnd(transfer) && !run.tableFailed();
        const QString notWrittenStatus =
            QStringLiteral(" Status: values were not written correctly to the device. Please re-write the values.");
        if (outcome && report.passedOver() == 0) {
            m_outcome = Outcome::Done;
            view.setStatusText(1, QStringLiteral(" Status: values were written correctly to the device."));
            dialogs.showMessage(MessageRequest{.text = QStringLiteral("Written all values correctly."),
                                               .caption = kCaption,
                                               .icon = DialogIcon::Information,
                                               .buttons = DialogButton::Ok});
        } else if (outcome) {
            // The run went through, but the instrument does not hold the items passed over after a failure.
            m_outcome = Outcome::ItemsPassedOver;
            view.setStatusText(1, notWrittenStatus);
            dialogs.showMessage(MessageRequest{.text = report.passedOverText(),
                                               .caption = kCaption,
                                               .icon = DialogIcon::Warning,
                                               .buttons = DialogButton::Ok});
        } else {
            view.setStatusText(1, notWrittenStatus);
            if (run.interrupted()) {
                m_outcome = Outcome::Interrupted;
                dialogs.showMessage(MessageRequest{.text = interruptionText(run.lastWritten()),
                                                   .caption = kCaption,
                                                   .icon = DialogIcon::Warning,
                                                   .buttons = DialogButton::Ok});
            } else {
                error(QStringLiteral("Error during communication. Please retry the operation."));
            }
            transfer.endUpdate();
            m_context.store.UpdateValues();
        }
    }

    transfer.end();
    state.ReportHeaderWritten = false;
    m_lastReportPath = report.written() ? report.path() : QString();
    const QString runtime = QStringLiteral("RuntimeSheet");
    if (view.isPageShown(runtime))
        view.setActivePage(runtime);
    view.resetPageHighlights();
    view.showLinearisationRow(0);
    view.setWindowEnabled(true);
    view.focusButton(QStringLiteral("RefeshButton"));
}
