#include "ConsoleDialogs.h"

#include <cstdio>

DialogButton ConsoleDialogs::showMessage(const MessageRequest& request) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
    for (const DialogButton button : {DialogButton::Ok, DialogButton::No, DialogButton::Cancel}) {
        if (request.buttons.testFlag(button))
            return button;
    }
    return DialogButton::None;
}

FileDialogAnswer ConsoleDialogs::chooseFile(const FileDialogRequest&) {
    return {};
}
