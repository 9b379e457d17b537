// "Read device": the whole configuration of the identified instrument, page by page, into the store.
#include "DarizState.h"
#include "DeviceOperations.h"
#include "ModelCatalogue.h"
#include "OperatorDialogs.h"
#include "ParameterCatalogue.h"
#include "ParameterRules.h"
#include "ParameterSnapshot.h"
#include "ParameterStore.h"
#include "ReadOrder.h"
#include "RegisterAccess.h"
#include "RuntimeReadout.h"
#include "TransferView.h"
#include "ValueTexts.h"

namespace {

// The title of every message this read shows, including the identity check's.
const QString kCaption = QStringLiteral("Read Device");
// The serial number on the Others page, read from the instrument like every other item.
const QString kSerialControl = QStringLiteral("OthersSerialEdit");
// The one-byte register read right after a model-name item; its value goes to the model text as a
// character.
constexpr int kVariantRegister = 173;
// Writing a row index here selects the linearisation row that the entry register returns next.
constexpr int kEntrySelectRegister = 13;
constexpr int kEntryRegister = 1024;
// One entry is six bytes, which the table read splits into two 24-bit halves.
constexpr int kEntryBytes = 6;

} // namespace

// Reads the item's register as its catalogue definition says and stores the value by its encoding.
// A model-name item also reads the variant register and gets "-LP" for a log-capable instrument.
// Stop means the report's answer to a failure ended the read.
DeviceOperations::ItemOutcome DeviceOperations::readItem(TransferReport& report, const QString& control,
                                                         const QString& label, std::optional<std::uint64_t>* received) {
    const ParameterDef* def = ParameterCatalogue::find(control);
    // A control that is not in the catalogue throws before any traffic.
    if (!def)
        throw UnknownParameter(control);
    // An empty label falls back to the catalogue's read label, which the failure question names.
    const QString itemLabel = label.isEmpty() ? def->readLabel : label;
    // Highlights the item only for the duration of one transaction. It returns false only when the
    // transaction failed and the report answered true; a false answer passes the item over and the
    // read goes on.
    const auto readOne = [&](int reg, int bytes, std::uint64_t& value) {
        m_context.view.focusItem(control);
        m_context.view.setItemHighlighted(control, true);
        const bool ok = RegisterAccess::read(m_context, reg, bytes, value);
        m_context.view.setItemHighlighted(control, false);
        return ok || !report.AskContinueAfterError(itemLabel, 0, RegisterAccess::failureText(m_context));
    };

    // An item passed over after a failure is stored from this starting 0.
    std::uint64_t value = 0;
    // If the passed-over count grows during the read, the value is a passed-over 0, so received
    // stays unset.
    const int passedOver = report.passedOver();
    if (!readOne(def->registerAddress, def->readBytes, value))
        return ItemOutcome::Stop;
    if (received && report.passedOver() == passedOver)
        *received = value;
    if (def->encoding == RegisterEncoding::ModelName) {
        std::uint64_t variant = 0;
        if (!readOne(kVariantRegister, 1, variant))
            return ItemOutcome::Stop;
        // The value is cut to 32 bits and the variant to a char before they are turned into the
        // model text.
        QString model = ValueTexts::modelNameOthersPage(static_cast<std::uint32_t>(value), static_cast<char>(variant));
        if (m_context.state.LogCapable)
            model += QStringLiteral("-LP");
        m_context.store.setText(ParameterKey::fromName(control), model);
        return ItemOutcome::Done;
    }
    putValue(control, value);
    // Reading the conversion choice also makes it the confirmed one in the window state, which the
    // read restores if the instrument was exchanged.
    if (control == Param::FlowmeterConversionGroup.name())
        m_context.state.ConfirmedConversion = m_context.store.optionIndex(Param::FlowmeterConversionGroup);
    return ItemOutcome::Done;
}

// Turns a raw register value into the store's form by the item's encoding. Indexes are clamped to
// 255, decimals use the low 32 bits, and times, dates and texts go through ValueTexts. Encodings
// that have no single-value form throw.
void DeviceOperations::putValue(const QString& control, std::uint64_t value) {
    // Dereferenced without a check: the shown caller, readItem, has already found the control.
    const ParameterDef& def = *ParameterCatalogue::find(control);
    const ParameterKey key = ParameterKey::fromName(control);
    ParameterStore& store = m_context.store;
    const auto value32 = static_cast<std::uint32_t>(value);
    switch (def.encoding) {
    case RegisterEncoding::Index:
        // For example, a raw value of 300 selects option 255.
        store.setOptionIndex(key, static_cast<int>(std::min<std::uint64_t>(value, 255)));
        break;
    case RegisterEncoding::Decimal:
        // The low 32 bits as two's complement: 0xFFFFFFFF shows as -1.
        store.setText(key, QString::number(static_cast<qint32>(value32)));
        break;
    case RegisterEncoding::UnsignedDecimal:
        // The same bits unsigned: 0xFFFFFFFF shows as 4294967295.
        store.setText(key, QString::number(value32));
        break;
    case RegisterEncoding::TimeHhmm:
        // A value that is no time of day (minutes above 59) shows as midnight, as an item passed over does.
        store.setTime(key, ValueTexts::timeFromHhmm(value32).value_or(QTime(0, 0)));
        break;
    case RegisterEncoding::TimeHhmmss:
        store.setTime(key, ValueTexts::timeFromHhmmss(value32).value_or(QTime(0, 0)));
        break;
    case RegisterEncoding::DateYymmdd:
        // A value that is no valid date shows the computer's current date.
        store.setDate(key, ValueTexts::dateFromYymmdd(value32).value_or(QDate::currentDate()));
        break;
    case RegisterEncoding::VersionText:
        store.setText(key, ValueTexts::firmwareVersion(value32));
        break;
    case RegisterEncoding::SerialDigits:
        store.setText(key, ValueTexts::serialNumber(value32));
        break;
    case RegisterEncoding::PasswordDigits:
        store.setText(key, ValueTexts::password(value32));
        break;
    // The table entries and the model name are read by their own paths, so reaching here with any
    // of these encodings throws.
    case RegisterEncoding::None:
    case RegisterEncoding::LinearisationEntry:
    case RegisterEncoding::ModelName:
        throw UnknownParameter(control);
    }
}

// Resets the factor choice to its first option. Then, for each catalogue row, it selects the row,
// reads its entry, and stores the frequency and factor edits. A failed row stores zeros; a true
// answer from the report ends the table with Stop.
DeviceOperations::ItemOutcome DeviceOperations::readLinearisationTable(TransferReport& report) {
    m_context.store.setOptionIndex(Param::LinearisationFactorGroup, 0);
    const QString entries = QStringLiteral("ScrollBox1");
    m_context.view.setItemHighlighted(entries, true);
    const QStringList& rows = ParameterCatalogue::linearisationRows();
    for (int k = 0; k < rows.size(); ++k) {
        // Shows the row being read; the view goes back to row 0 at the end.
        m_context.view.showLinearisationRow(k);
        std::uint64_t entry = 0;
        // The read runs only if the select write succeeded; either one failing fails the row.
        const bool ok = RegisterAccess::write(m_context, kEntrySelectRegister, 1, static_cast<std::uint64_t>(k)) &&
                        RegisterAccess::read(m_context, kEntryRegister, kEntryBytes, entry);
        if (!ok) {
            // The row stores 0 and 0 after a failure, whatever the failed transaction left in
            // entry.
            entry = 0;
            const QString label = QStringLiteral("Linearization - Frequencies ") + rows[k];
            if (report.AskContinueAfterError(label, k, RegisterAccess::failureText(m_context))) {
                m_context.view.setItemHighlighted(entries, false);
                return ItemOutcome::Stop;
            }
        }
        // Bytes 0-2 (most significant first) are the M-factor in millionths, bytes 3-5 the frequency.
        m_context.store.setText(ParameterKey::fromName(QStringLiteral("FrequencyEdit") + rows[k]),
                                QString::number(entry & 0xFFFFFF));
        // For example, entry 0x0F42400003E8 stores factor 1000000 and frequency 1000.
        m_context.store.setText(ParameterKey::fromName(QStringLiteral("FactorEdit") + rows[k]),
                                QString::number(entry >> 24));
    }
    m_context.view.setItemHighlighted(entries, false);
    m_context.view.showLinearisationRow(0);
    return ItemOutcome::Done;
}

// Runs the whole read inside one store batch and one report. It checks that an instrument was
// identified and still answers, then walks the read order page by page and reads the runtime page
// last. The outcome, status and message depend on whether the read stopped, passed items over, or
// met another serial number.
void DeviceOperations::DownloadButtonClick() {
    // Counts as running until the method returns, so the idle callback waits for the whole read.
    const Running running(*this);
    // Stays Failed unless one of the final branches sets another outcome; both early returns leave
    // it.
    m_outcome = Outcome::Failed;
    TDarizState& state = m_context.state;
    TransferView& view = m_context.view;
    // Every path ends this batch, the early returns through earlyExit.
    ParameterStore::BatchScope transfer = m_context.store.beginBatch(ParameterStore::Batch::Read);
    TransferReport report(TransferReport::Kind::Read, state, m_context.dialogs, m_reports);
    // Re-enables the window even when it was never disabled, as on the no-device path.
    const auto earlyExit = [&] {
        transfer.end();
        view.setWindowEnabled(true);
    };
    const auto tell = [&](const QString& text, const QString& caption, DialogIcon icon) {
        m_context.dialogs.showMessage(
            MessageRequest{.text = text, .caption = caption, .icon = icon, .buttons = DialogButton::Ok});
    };

    // DeviceMode, which the serial check below compares against, is -1 here: nothing is sent.
    if (state.DeviceMode == -1) {
        tell(QStringLiteral("No device was found."), QStringLiteral("Error"), DialogIcon::Error);
        earlyExit();
        return;
    }
    view.setWindowEnabled(false);
    // The check shows its own message when it fails; another instrument answering brings the home
    // page forward.
    if (!sameInstrumentFor({.title = kCaption,
                            .noAnswerTitle = QStringLiteral("Communication error"),
                            .homeOnOtherInstrument = true})) {
        earlyExit();
        return;
    }

    view.setStatusText(1, QStringLiteral(" Status: reading values from the device..."));
    const QString home = QString::fromLatin1(ModelCatalogue::homePage);
    view.setPageHighlighted(home, false);
    // The data bits are read only when their choice was enabled before this run changed the mode: by the mode in the
    // configuration, not by a control, which the disabled window shows disabled.
    const bool databitsEnabled =
        ParameterRules::databitsEnabled(m_context.store.optionIndex(Param::CommunicProtocolGroup));
    // What the pages held, for a read that turns out to be of two instruments.
    const ParameterSnapshot before(m_context.store);
    // Restored along with the pages, because reading the conversion item overwrites it.
    const int confirmedConversionBefore = state.ConfirmedConversion;
    // Set only when the serial arrived without a failure being passed over.
    std::optional<std::uint64_t> serialOnOthersPage;

    bool outcome = true;
    for (const ReadPage& page : ReadOrder::pages()) {
        // Pages the view does not show are skipped whole, items and all.
        if (!view.isPageShown(page.page))
            continue;
        // Items of a page without visit are read without switching to that page.
        if (page.visit) {
            view.setActivePage(page.page);
            view.setPageHighlighted(page.page, true);
        }
        for (const ReadItem& item : page.items) {
            ItemOutcome result = ItemOutcome::Done;
            if (item.control == QString::fromLatin1(ReadOrder::linearisationTable)) {
                result = readLinearisationTable(report);
            } else if (item.control == QStringLiteral("FlowmeterUnitGroup") &&
                       m_context.store.optionIndex(Param::FlowmeterConversionGroup) == 0) {
                // The unit is not read while the conversion choice, as the store holds it at this
                // point in the order, is the first option.
                continue;
            } else if (item.control == QStringLiteral("CommunicDatabitsGroup") && !databitsEnabled) {
                continue;
            } else if (item.control == Param::pickTime.name()) {
                // The time picker is enabled only while the time is stored, and ends disabled
                // whatever its state before.
                m_context.store.setEnabled(Param::pickTime, true);
                result = readItem(report, item.control, item.label);
                m_context.store.setEnabled(Param::pickTime, false);
            } else if (item.control == kSerialControl) {
                result = readItem(report, item.control, item.label, &serialOnOthersPage);
            } else {
                result = readItem(report, item.control, item.label);
                // The matching Cal edit is emptied even when the tune item was passed over or
                // stopped the read.
                if (item.control == QStringLiteral("AnalogTuneMinEdit"))
                    m_context.store.setText(Param::CalTuneMinEdit, QString());
                else if (item.control == QStringLiteral("AnalogTuneMaxEdit"))
                    m_context.store.setText(Param::CalTuneMaxEdit, QString());
            }
            // Stop ends both loops; the remaining pages are not read.
            if (result == ItemOutcome::Stop) {
                outcome = false;
                break;
            }
        }
        if (!outcome)
            break;
    }

    // Another serial number on the Others page than the identified one: the instrument was exchanged during the
    // read, so the values are partly another instrument's. The pages go back to what they held before the read, as
    // when the exchange is noticed before it, and the other instrument's runtime values are not read.
    const bool exchanged = serialOnOthersPage && static_cast<qint64>(*serialOnOthersPage) != state.DeviceMode;
    // The runtime page is read only when all pages went through and the serial matched.
    outcome = outcome && !exchanged && readRuntimeAtEnd(transfer);

    const QString notReadStatus =
        QStringLiteral(" Status: values were not read correctly from the device. Please re-read the values.");
    if (exchanged) {
        m_outcome = Outcome::OtherInstrument;
        before.restore(m_context.store);
        state.ConfirmedConversion = confirmedConversionBefore;
        view.setStatusText(1, notReadStatus);
        RuntimeReadout::showCheckFailure(m_context, RuntimeReadout::Instrument::Different,
                                         static_cast<quint32>(*serialOnOthersPage), kCaption);
        // The update part ends before UpdateValues, so the restored values reach the displays.
        transfer.endUpdate();
        m_context.store.UpdateValues();
        view.setActivePage(home);
    } else if (outcome) {
        // Items passed over after a failure hold 0: the run went through, but not all values are the instrument's.
        const bool complete = report.passedOver() == 0;
        m_outcome = complete ? Outcome::Done : Outcome::ItemsPassedOver;
        if (complete) {
            view.setStatusText(1, QStringLiteral(" Status: values were read correctly from the device."));
            tell(QStringLiteral("Read out all values correctly."), kCaption, DialogIcon::Information);
        } else {
            view.setStatusText(1, notReadStatus);
            tell(report.passedOverText(), kCaption, DialogIcon::Warning);
        }
        view.setActivePage(home);
        view.focusButton(QStringLiteral("DownloadButton"));
    } else {
        view.setStatusText(1, notReadStatus);
        tell(QStringLiteral("Error during communication. Please retry the operation."), kCaption, DialogIcon::Error);
        transfer.endUpdate();
        m_context.store.UpdateValues();
        view.setActivePage(home);
    }
    // Ends the batch on every path that got past the early returns.
    transfer.end();
    state.ReportHeaderWritten = false;
    // Cleared when no item failed, so the path refers only to this read's report.
    m_lastReportPath = report.written() ? report.path() : QString();
    view.resetPageHighlights();
    // The table goes back to its first row whichever way the read ended.
    view.showLinearisationRow(0);
    view.setWindowEnabled(true);
}
