/*
 * Writes a small settings file into a temporary folder and builds the main window on it, with
 * every folder the window looks at inside that folder. windowOnSimulator fills in the Modbus lines
 * from the simulator's framing and shows the window.
 */
#include "WindowOnSimulator.h"

#include "Simulator.h"

#include <QDir>
#include <QFile>

std::unique_ptr<TDarizForm> createWindowOnPort(OperatorDialogs& dialogs, const QTemporaryDir& folder,
                                               const QString& portPath, const QByteArray& modbusLines) {
    const QDir dir(folder.path());
    QFile settings(dir.filePath(QStringLiteral("duzozar.ini")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[Ports]\r\nCOM1=" + QFile::encodeName(portPath) + "\r\n[Modbus]\r\n" + modbusLines);
    settings.close();
    auto form = std::make_unique<TDarizForm>(
        dialogs, FormEnvironment{.settingsFilePath = settings.fileName(),
                                 .defaults = DefaultFileLocation(dir.path(), dir.path()),
                                 .portRoots = SerialPortRoots{.ttyClassDir = dir.filePath(QStringLiteral("tty")),
                                                              .deviceDir = dir.filePath(QStringLiteral("dev")),
                                                              .byIdDir = dir.filePath(QStringLiteral("by-id"))},
                                 .reports = ReportEnvironment{
                                     .folder = dir.path(), .fallbackFolder = dir.path(), .now = windowTestNow}});
    form->FormCreate();
    return form;
}

std::unique_ptr<TDarizForm> windowOnSimulator(OperatorDialogs& dialogs, const QTemporaryDir& folder,
                                              sim::Simulator& simulator, std::optional<int> tries) {
    // Line mode 2 is written as ASCII, and every other mode as RTU.
    const QByteArray protocol = simulator.line().mode == 2 ? "ASCII" : "RTU";
    auto form = createWindowOnPort(dialogs, folder, simulator.portPath(),
                                   "Port=COM1\r\nSpeed=9600\r\nProtocol=" + protocol + "\r\n" +
                                       (tries ? "Retries=" + QByteArray::number(*tries) + "\r\n" : QByteArray()));
    form->show();
    return form;
}
