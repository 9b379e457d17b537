#pragma once

#include "SimLineServer.h"

#include <QString>
#include <functional>
#include <optional>

class DeviceTestBench;

// Times one operation of the program against the paced simulator of a device test bench, and puts its time next to
// the floors of the traffic the instrument really saw.
namespace bench {

/// The line of a measurement: framing and speed of both ends.
struct BenchLine {
    const char* name;
    bool ascii;
    int baudIndex; // the link's speed code
    int baud;
};

struct OperationFigures {
    int requests{0};
    double wallMs{0};
    // The program's CPU time: the process's without the simulator's serving thread.
    double cpuMs{0};
    std::optional<double> floorMs; // of the default mode's waits
    // Wire time, turnaround and the frame silence before each request: what no Modbus master can beat.
    std::optional<double> bareMs;
    // What went wrong: an operator question out of script, or a request the instrument did not answer.
    QString problem;

    bool ok() const { return problem.isEmpty() && floorMs && bareMs; }
};

/// The instrument's side of a measurement: paced at the wire time both ways, at whatever speed the link runs (the
/// instrument has no 115200 setting; on the pseudo-terminal it answers at the link's speed).
sim::ServerOptions pacedAtTheLinksSpeed();

/// Runs operation on the bench, whose journal then holds its requests alone, and measures it.
OperationFigures measureOperation(DeviceTestBench& bench, const BenchLine& line,
                                  const std::function<void()>& operation);

} // namespace bench
