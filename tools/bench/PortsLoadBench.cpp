// How long a settings file with a long [Ports] section takes to read and to write back, as at start-up and at the
// end of a run. Usage: ports_load_bench [keys]  (default 8000). Time should grow in step with the number of keys.
#include "ComPortMap.h"
#include "ProfileFile.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::atoi(argv[1]) : 8000;
    QByteArray text = "[Modbus]\r\nPort=COM1\r\n[Ports]\r\n";
    // Most keys are no COM numbers (only 255 are), as in a file that collected notes or other programs' entries.
    for (int i = 0; i < keys; ++i)
        text += (i % 32 == 0 ? "COM" + QByteArray::number(i / 32 % ComPortMap::MaxComNumber + 1)
                             : "Note" + QByteArray::number(i)) +
                "=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A" + QByteArray::number(i) + "-if00-port0\r\n";

    QElapsedTimer timer;
    timer.start();
    ProfileFile profile = ProfileFile::fromBytes(text);
    ComPortMap map;
    map.loadAssignments(profile);
    const qint64 loadMs = timer.restart();
    map.storeAssignments(profile);
    const QByteArray written = profile.toBytes();
    const qint64 storeMs = timer.elapsed();
    std::printf("%d keys, %lld assignments: read %lld ms, written back %lld ms (%lld bytes)\n", keys,
                static_cast<long long>(map.assignments().size()), static_cast<long long>(loadMs),
                static_cast<long long>(storeMs), static_cast<long long>(written.size()));
    return 0;
}
