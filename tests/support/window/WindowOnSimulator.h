#pragma once

#include "DarizForm.h"

#include <QByteArray>
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class OperatorDialogs;
namespace sim {
class Simulator;
}

// The clock of the window's device operations in these tests.
inline QDateTime windowTestNow() {
    return QDateTime(QDate(2015, 8, 12), QTime(14, 25, 30));
}

// The main window as the program starts it (constructed, then FormCreate), not yet shown, on a settings file in folder
// whose COM1 is portPath and whose section [Modbus] holds modbusLines (CR LF ended); the ports, the defaults, the
// program folder and the transfer reports all lie in folder, and the device operations' clock reads windowTestNow().
std::unique_ptr<TDarizForm> createWindowOnPort(OperatorDialogs& dialogs, const QTemporaryDir& folder,
                                               const QString& portPath, const QByteArray& modbusLines);

// The main window, shown, on a settings file in folder whose COM1 is the simulator's pseudo-terminal (9600 baud, the
// simulator's framing, bus address 1, the tries given or the program's default); the ports, the defaults, the
// program folder and the transfer reports all lie in folder, and the device operations' clock reads windowTestNow().
std::unique_ptr<TDarizForm> windowOnSimulator(OperatorDialogs& dialogs, const QTemporaryDir& folder,
                                              sim::Simulator& simulator, std::optional<int> tries = std::nullopt);
