// Runs the files named on the command line, or every file in the folders named, through a fuzz target once: the
// seed corpus as a regression test in builds without libFuzzer.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        const QStringList files = QFileInfo(path).isDir() ? QDir(path).entryList(QDir::Files, QDir::Name)
                                                          : QStringList{QFileInfo(path).fileName()};
        const QDir folder = QFileInfo(path).isDir() ? QDir(path) : QFileInfo(path).dir();
        for (const QString& name : files) {
            if (!replay(folder.filePath(name)))
                return 1;
            ++inputs;
        }
    }
    std::printf("%d inputs ran\n", inputs);
    return inputs > 0 ? 0 : 1;
}
