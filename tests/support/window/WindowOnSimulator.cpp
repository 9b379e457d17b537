#include "WindowOnSimulator.h"

#include "Simulator.h"

#include <QDir>
#include <QFile>

std::unique_ptr<TDarizForm> windowOnSimulator(OperatorDialogs& dialogs, const QTemporaryDir& folder,
                                              sim::Simulator& simulator, std::optional<int> tries) {
    const QDir dir(folder.path());
    QFile settings(dir.filePath(QStringLiteral("duzozar.ini")));
    const QByteArray protocol = simulator.line().mode == 2 ? "ASCII" : "RTU";
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[Ports]\r\nCOM1=" + simulator.portPath().toLocal8Bit() +
                       "\r\n[Modbus]\r\nPort=COM1\r\nSpeed=9600\r\nProtocol=" + protocol + "\r\nAddress=1\r\n" +
                       (tries ? "Retries=" + QByteArray::number(*tries) + "\r\n" : QByteArray()));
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
    form->show();
    return form;
}
