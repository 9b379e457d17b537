// The main window's comparisons: the pages beside the instrument or a configuration file, in the comparison window.
#include "CompareForm.h"
#include "ComparedFile.h"
#include "ComparedInstrument.h"
#include "DarizForm.h"
#include "DeviceSession.h"
#include "ModThread.h"
#include "ModbusComponent.h"
#include "OperatorDialogs.h"
#include "ParameterPages.h"
#include "ParameterValues.h"
#include "WindowTransferView.h"

#include <QFileInfo>

namespace {

// The model of an identity name ("R412-A-LP" of "R412-A-LP_030105").
QString modelOf(const QString& configName) {
    // Everything before the last underscore; a name without one gives lastIndexOf -1, and left(-1)
    // returns the whole name, so "R412" stays "R412".
    return configName.left(configName.lastIndexOf(u'_'));
}

} // namespace

void TDarizForm::CompareDeviceButtonClick() {
    // A device comparison needs a positive DeviceMode, an idle operation queue and no comparison
    // read already running; a second click while one runs returns here.
    if (DeviceMode <= 0 || m_device->operations.busy() || m_comparing)
        return;
    auto instrument =
        std::make_shared<ComparedInstrument>(*Modbus1->ModThread(), Modbus1->linkSettings(), m_dialogs, m_reports);
    // The read keeps the window disabled as the window's own read does; a close meanwhile waits for its end.
    m_comparing = true;
    m_transferView->setWindowEnabled(false);
    setStatusPanelText(1, QStringLiteral(" Status: reading the device to compare..."));
    // read returns when the read is over; the window is enabled again and the flag cleared whether
    // or not it succeeded.
    const bool read = instrument->read(*this);
    m_transferView->setWindowEnabled(true);
    m_comparing = false;
    setStatusPanelText(1, read ? QStringLiteral(" Status: device read to compare")
                               : QStringLiteral(" Status: the device could not be read to compare"));
    // A close asked for during the read was put off; it is queued so that it runs after this
    // handler returns, and no comparison window is opened.
    if (m_closeDeferred) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (read)
        showComparison(instrument, instrument->store(), instrument->model(), QStringLiteral("Instrument"));
}

void TDarizForm::CompareFileButtonClick() {
    // Unlike the device comparison, a file can be compared in every mode except -1.
    if (DeviceMode == -1)
        return;
    const FileDialogAnswer answer =
        m_dialogs.chooseFile(FileDialogRequest{.kind = FileDialogKind::Open,
                                               .title = QStringLiteral("Compare with file..."),
                                               .filter = QStringLiteral("Configuration file|*.qcf"),
                                               .defaultExtension = QStringLiteral("qcf"),
                                               .initialName = QStringLiteral("*.qcf")});
    if (!answer.accepted)
        return;
    auto file = std::make_shared<ComparedFile>(m_dialogs);
    // An empty reason means the file loaded.
    const QString reason = file->load(answer.path);
    if (!reason.isEmpty()) {
        m_dialogs.showMessage(
            MessageRequest{.text = QStringLiteral("Cannot compare with %1: %2.").arg(answer.path, reason),
                           .caption = QStringLiteral("Compare with file"),
                           .icon = DialogIcon::Error,
                           .buttons = DialogButton::Ok});
        return;
    }
    // The file object owns its store, and passing it as owner keeps that store alive while the
    // comparison window refers to it.
    showComparison(file, file->store, file->model(), QFileInfo(answer.path).fileName());
}

// owner is held only to keep whatever owns store alive for as long as the comparison window uses
// it; its type is erased to void.
void TDarizForm::showComparison(std::shared_ptr<const void> owner, const ParameterStore& store, const QString& model,
                                const QString& name) {
    // The operator's entry in progress belongs to the pages being compared.
    m_parameterValues->commitPendingEdit();
    // One comparison window at a time: the previous one is closed, and WA_DeleteOnClose below
    // makes a closed window delete itself.
    if (m_compareForm)
        m_compareForm->close();
    m_compareForm =
        new TCompareForm(*m_parameterValues, modelOf(DefaultConfigName),
                         {.owner = std::move(owner), .store = &store, .model = model, .name = name}, m_dialogs, this);
    m_compareForm->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_compareForm, &TCompareForm::itemChosen, this, &TDarizForm::showComparedItem);
    m_compareForm->show();
}

// An empty control only switches the page.
void TDarizForm::showComparedItem(const QString& page, const QString& control) {
    setActivePage(page);
    if (!control.isEmpty())
        m_transferView->focusItem(control);
}
