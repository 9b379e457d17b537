#pragma once

#include "DarizForm.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>

class OperatorDialogs;
namespace sim {
class Simulator;
}

// The main window, shown, on a settings file in folder whose COM1 is the simulator's pseudo-terminal (9600 baud RTU,
// bus address 1, the tries given or the program's default); the ports, the defaults and the program folder all lie in
// folder.
std::unique_ptr<TDarizForm> windowOnSimulator(OperatorDialogs& dialogs, const QTemporaryDir& folder,
                                              const sim::Simulator& simulator, std::optional<int> tries = std::nullopt);
