// Screenshots of the main window's pages after "Connect device" and a whole read from the simulated instrument, for
// the README: duzozar-screenshots OUTPUT_FOLDER. Runs on any Qt platform (offscreen included); every question the
// program asks is answered Yes or OK.

#include "DarizForm.h"
#include "ModelCatalogue.h"
#include "OperatorDialogs.h"
#include "Simulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Stands in for the operator: any question that offers Yes gets Yes, every other question gets OK,
// and a file dialog gets a default-constructed answer.
class AgreeingOperator : public OperatorDialogs {
public:
    DialogButton showMessage(const MessageRequest& request) override {
        return request.buttons.testFlag(DialogButton::Yes) ? DialogButton::Yes : DialogButton::Ok;
    }
    FileDialogAnswer chooseFile(const FileDialogRequest&) override { return {}; }
};

// Prints the reason on standard error and returns 1, which main passes on as the exit status.
int fail(const QString& text) {
    std::fprintf(stderr, "duzozar-screenshots: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Duzozar"));
    const QStringList arguments = QApplication::arguments();
    // QApplication::arguments includes the program name, so exactly one argument means a size of
    // two.
    if (arguments.size() != 2)
        return fail(QStringLiteral("usage: duzozar-screenshots OUTPUT_FOLDER"));
    const QDir output(arguments[1]);
    // mkpath also creates any missing parent folders, and it succeeds when the folder is already
    // there.
    if (!QDir().mkpath(output.path()))
        return fail(QStringLiteral("cannot create ") + output.path());

    sim::SimulatorConfig config;
    config.instrument.model = *sim::SimModel::parse(QStringLiteral("R412-A-LP"));
    config.instrument.serial = 1234567;
    sim::Simulator simulator(config);
    QString error;
    if (!simulator.start(error))
        return fail(error);

    // The settings file and the folders the form is pointed at live here, and they are removed
    // when main returns.
    QTemporaryDir folder;
    QFile settings(folder.filePath(QStringLiteral("duzozar.ini")));
    if (!settings.open(QIODevice::WriteOnly))
        return fail(settings.errorString());
    // The settings name COM1 as the simulator's pseudo-terminal and make it the Modbus port, so
    // "Connect device" reaches the simulator.
    settings.write("[Ports]\r\nCOM1=" + simulator.portPath().toLocal8Bit() + "\r\n[Modbus]\r\nPort=COM1\r\n");
    settings.close();

    AgreeingOperator dialogs;
    // The port roots point at paths inside the temporary folder, which nothing here creates,
    // rather than at the system's own paths.
    TDarizForm form(dialogs,
                    FormEnvironment{.settingsFilePath = settings.fileName(),
                                    .defaults = DefaultFileLocation(folder.path(), folder.path()),
                                    .portRoots = SerialPortRoots{.ttyClassDir = folder.filePath(QStringLiteral("tty")),
                                                                 .deviceDir = folder.filePath(QStringLiteral("dev")),
                                                                 .byIdDir = folder.filePath(QStringLiteral("by-id"))}});
    form.FormCreate();
    form.show();
    form.ConnectButton->click();
    // Connecting runs within click(), and a DeviceMode of zero or less is taken to mean no
    // instrument answered.
    if (form.DeviceMode <= 0)
        return fail(QStringLiteral("no instrument answered"));

    for (const PageInfo& page : ModelCatalogue::pages()) {
        // Pages the connected model does not show are skipped, so the set of files written follows
        // the model.
        if (!form.isPageVisible(page.objectName))
            continue;
        form.setActivePage(page.objectName);
        // Lets the newly active page lay itself out and paint before grab() captures the whole
        // window.
        QApplication::processEvents();
        const QString path = output.filePath(page.objectName + QStringLiteral(".png"));
        if (!form.grab().save(path))
            return fail(QStringLiteral("cannot write ") + path);
    }
    form.close();
    return 0;
}
