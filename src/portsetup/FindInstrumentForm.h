#pragma once

#include "BusScan.h"

#include <QDialog>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class TModThread;

// "Find instrument": the bus scan of duzozar-cli on the port setup's link, with a progress bar and Cancel. It tries
// every bus address at the link's speed and framing first, then at the usual speeds, then in the other framing, and
// stops at the first instrument that answers; the link keeps that speed and framing.
class TFindInstrumentForm : public QDialog {
    Q_OBJECT

public:
    TFindInstrumentForm(TModThread& link, QWidget* owner = nullptr);

    // The plan of a scan from the link's current settings.
    static BusScanPlan planFor(const TModThread& link);
    // Where the instrument answered, after the dialog was accepted.
    std::optional<BusScanStep> found() const { return m_found; }

    QLabel* StatusLabel = nullptr;
    QProgressBar* ScanProgressBar = nullptr;
    QPushButton* CancelButton = nullptr;

public slots:
    // Cancel during the scan ends it after the address being asked.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runScan();

    TModThread& m_link;
    bool m_started = false;
    bool m_scanning = false;
    bool m_cancelled = false;
    std::optional<BusScanStep> m_found{};
};
