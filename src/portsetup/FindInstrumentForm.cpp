/*
 * Runs a bus scan on the link from inside a modal dialog. The constructor builds the status label,
 * progress bar and Cancel button, showEvent queues runScan once, and runScan walks the plan,
 * updating the bar and status before each probe. reject is the cancel request while the scan runs
 * and the plain close afterwards. The dialog ends accepted with found() set, ends rejected when
 * cancelled, or stays open with a Close button when nothing answered.
 */
#include "FindInstrumentForm.h"

#include "LinkDiagnosis.h"
#include "ModThread.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFindInstrumentForm::TFindInstrumentForm(TModThread& link, QWidget* owner) : QDialog(owner), m_link(link) {
    setObjectName(QStringLiteral("FindInstrumentForm"));
    setWindowTitle(QStringLiteral("Find instrument"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
    StatusLabel->setMinimumWidth(360);
    ScanProgressBar = new QProgressBar(this);
    ScanProgressBar->setObjectName(QStringLiteral("ScanProgressBar"));
    CancelButton = new QPushButton(tr("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(StatusLabel);
    layout->addWidget(ScanProgressBar);
    layout->addWidget(CancelButton, 0, Qt::AlignRight);
    connect(CancelButton, &QPushButton::clicked, this, &TFindInstrumentForm::reject);
}

BusScanPlan TFindInstrumentForm::planFor(const TModThread& link) {
    const bool rtu = link.Protocol == ModbusProtocolRtu;
    // The link's own speed is removed from the suggestions and put in front, so it is asked first
    // and only once. Suggestions [5, 3, 4] with current index 3 give [3, 5, 4].
    QList<int> speeds = suggestedScanBaudIndexes(link.baudIndex());
    speeds.removeAll(link.baudIndex());
    speeds.prepend(link.baudIndex());
    // The framing list holds the link's own framing first and the other second.
    return {.baudIndexes = speeds, .rtu = {rtu, !rtu}};
}

void TFindInstrumentForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent comes again each time the dialog is shown; the scan starts only on the first.
    if (m_started)
        return;
    m_started = true;
    // Once the dialog is up: the scan's transactions keep its events going, Cancel among them.
    QTimer::singleShot(0, this, &TFindInstrumentForm::runScan);
}

void TFindInstrumentForm::reject() {
    // During the scan Cancel only sets a flag that the loop checks before the next step, so the
    // dialog is never closed while a probe runs. Disabling the button keeps a second click from
    // doing anything.
    if (m_scanning) {
        m_cancelled = true;
        CancelButton->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void TFindInstrumentForm::runScan() {
    m_scanning = true;
    {
        BusScan scan(m_link, planFor(m_link));
        ScanProgressBar->setRange(0, scan.stepCount());
        for (int index = 0; index < scan.stepCount() && !m_cancelled; ++index) {
            const BusScanStep step = scan.step(index);
            ScanProgressBar->setValue(index);
            StatusLabel->setText(QStringLiteral("Asking address %1 at %2 baud %3 (about %4 s left)")
                                     .arg(step.address)
                                     .arg(TModThread::baudRate(step.baudIndex))
                                     .arg(step.rtu ? QStringLiteral("RTU") : QStringLiteral("ASCII"))
                                     .arg((scan.estimate(index).count() + 999) / 1000));
            if (scan.probe(index)) {
                m_found = step;
                // keepFoundLine is called before leaving the loop, so the answering speed and
                // framing stay on the link once the scan ends.
                scan.keepFoundLine();
                break;
            }
        }
    }
    m_scanning = false;
    if (m_found) {
        QDialog::accept();
        return;
    }
    if (m_cancelled) {
        QDialog::reject();
        return;
    }
    // m_scanning is already false here, so the button, relabelled Close, now closes the dialog
    // through reject.
    ScanProgressBar->setValue(ScanProgressBar->maximum());
    StatusLabel->setText(QStringLiteral("No instrument answered at any address, speed or framing tried."));
    CancelButton->setText(tr("Close"));
}
