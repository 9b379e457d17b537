// Reading a configuration file (.qcf) of any bytes into the store without widgets: whatever the file holds, the read
// ends, every value stays one the store can hold, and the configuration saved afterwards is read back as saved.
#include "DarizState.h"
#include "DefaultFileLocation.h"
#include "ModelCatalogue.h"
#include "OperatorDialogs.h"
#include "ParameterCatalogue.h"
#include "ParameterFiles.h"
#include "ParameterValues.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// The operator answers every question with its first button; no box waits.
class AnsweringDialogs : public OperatorDialogs {
public:
    DialogButton showMessage(const MessageRequest& request) override {
        for (const DialogButton button : {DialogButton::Ok, DialogButton::Yes, DialogButton::No})
            if (request.buttons & button)
                return button;
        return DialogButton::Ok;
    }
    FileDialogAnswer chooseFile(const FileDialogRequest&) override { return {}; }
};

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("input.qcf"));
    writeBytes(input, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    TDarizState state;
    state.DefaultConfigName = ModelCatalogue::defaultConfigName(QStringLiteral("R412-A-LP"), 10203);
    state.DeviceMode = 12345;
    AnsweringDialogs dialogs;
    ParameterValues values(state, dialogs);
    ParameterFiles files(state, values, dialogs,
                         ParameterFiles::Environment{.defaults = DefaultFileLocation(folder.path(), folder.path())});
    files.ReadParameterFile(input, state.DefaultConfigName, false);

    for (const ParameterDef& def : ParameterCatalogue::parameters()) {
        if (def.kind == ParameterKind::OptionGroup) {
            const int index = values.optionIndex(ParameterKey::fromName(def.name));
            if (index < -1 || index >= def.items.size())
                std::abort();
        }
    }
    // What was taken in is saved and read back unchanged: the file format holds every value the read accepted.
    const QString first = folder.filePath(QStringLiteral("first.qcf"));
    const QString second = folder.filePath(QStringLiteral("second.qcf"));
    if (!files.WriteParameterFile(first, state.DefaultConfigName, QStringLiteral("="), false))
        std::abort();
    if (files.ReadParameterFile(first, state.DefaultConfigName, false) != ParameterFileRead::Loaded)
        std::abort();
    if (!files.WriteParameterFile(second, state.DefaultConfigName, QStringLiteral("="), false))
        std::abort();
    const auto withoutDate = [](QByteArray bytes) {
        const qsizetype date = bytes.indexOf("\r\nDate: ");
        return bytes.remove(date, bytes.indexOf("\r\n", date + 2) - date);
    };
    if (withoutDate(readBytes(first)) != withoutDate(readBytes(second)))
        std::abort();
    return 0;
}
