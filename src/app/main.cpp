#include "DarizForm.h"
#include "DuzozarApplication.h"
#include "ProgramVersion.h"
#include "QtOperatorDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace {

const char Help[] = R"(Usage: duzozar [options]

Configures R410-A and R412-A flow-rate indicators and totalisers, and their data-logging -LP variants, over a Modbus
RTU or ASCII serial bus: opens the Duzozar window. The port settings and the default configurations are kept beside
the program, or in ~/.config/Duzozar when its folder cannot be written.

Options:
  -h, --help     Show this help and exit.
  -v, --version  Show the program's version and exit.

Qt's own options, such as -platform NAME, are taken too. duzozar-cli does the window's work from scripts, and
duzozar-sim simulates an instrument on a pseudo-terminal; see their manual pages.
)";

// The help and the version are answered before the application object exists, which would need a display.
bool answeredOnCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Help, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("duzozar %s\n", qPrintable(versionNumber(ReadFileVersion())));
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (answeredOnCommandLine(argc, argv))
        return EXIT_SUCCESS;
    std::unique_ptr<DuzozarApplication> application;
    QtOperatorDialogs dialogs;
    try {
        application = std::make_unique<DuzozarApplication>(argc, argv);
        application->setOperatorDialogs(&dialogs);
        TDarizForm form(dialogs);
        form.FormCreate();
        // Another window left open (the port setup, say) must not keep the program, and the port, alive. quit() would
        // ask every window to close and stay when one is still shown; exit() ends the event loops, nested ones too,
        // whatever is open, and the window takes its dialogs and the port with it when it is destroyed below.
        QObject::connect(&form, &TDarizForm::closed, application.get(), [] { QCoreApplication::exit(0); });
        form.show();
        return application->exec();
    } catch (const std::exception& error) {
        if (application)
            application->showException(QString::fromLocal8Bit(error.what()));
        else
            std::fprintf(stderr, "Duzozar: %s\n", error.what());
    } catch (...) {
        if (application)
            application->showException(QStringLiteral("Unknown exception"));
        else
            std::fprintf(stderr, "Duzozar: unknown exception\n");
    }
    // The operator has been told; whoever started the program learns it failed.
    return EXIT_FAILURE;
}
