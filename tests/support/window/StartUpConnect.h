#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

class QPushButton;
class TDarizForm;
namespace sim {
class Simulator;
}

// Clicks "Connect device" the moment the window is up, as an operator (or a script) who does not wait: the click is
// posted when the window is shown, or, when the button is disabled then, as soon as it becomes enabled, and it is
// delivered at the next turn of whichever event loop runs first.
class ConnectAtFirstChance : public QObject {
public:
    explicit ConnectAtFirstChance(TDarizForm& form);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clickSoon();

    TDarizForm& m_form;
    QPushButton* m_button;
    bool m_shown = false;
    bool m_posted = false;
};

// One start of the main window on a settings file whose COM1 is the simulator, RTU or ASCII as the simulated
// instrument (an R410-A, serial number 1234) answers, with "Connect device" clicked at its first chance.
struct StartUpConnect {
    // The instrument was identified, and the operator was asked nothing else.
    bool identified = false;
    // What went otherwise: the questions asked that were not the found device's.
    QString problems{};
    // From the window's show to the identification's answer.
    qint64 milliseconds = 0;
};
StartUpConnect startAndConnect(const QTemporaryDir& folder, const sim::Simulator& simulator, bool ascii);
