#include "DarizForm.h"
#include "DuzozarApplication.h"
#include "QtOperatorDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<DuzozarApplication> application;
    QtOperatorDialogs dialogs;
    try {
        application = std::make_unique<DuzozarApplication>(argc, argv);
        application->setOperatorDialogs(&dialogs);
        TDarizForm form(dialogs);
        form.FormCreate();
        // Another window left open (the port setup, say) must not keep the program, and the port, alive.
        QObject::connect(&form, &TDarizForm::closed, application.get(), &QCoreApplication::quit);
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
