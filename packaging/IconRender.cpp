#include "Logo.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

// duzozar-icon-render FOLDER NAME: writes the logo as the hicolor theme's icons under FOLDER: NAME.svg in scalable/apps
// and NAME.png in each fixed size. The build runs it, so the desktop's icons are the window's logo.
namespace {

constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        std::fprintf(stderr, "duzozar-icon-render: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

QString appsFolder(const QString& root, const QString& sizeFolder) {
    const QString folder = QDir(root).filePath(sizeFolder + QStringLiteral("/apps"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: duzozar-icon-render FOLDER NAME\n");
        return 64;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (!writeFile(QDir(appsFolder(root, QStringLiteral("scalable"))).filePath(name + QStringLiteral(".svg")),
                   logoSvg()))
        return 1;
    for (const int size : Sizes) {
        const QString folder = appsFolder(root, QStringLiteral("%1x%1").arg(size));
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (!drawLogo(size).save(path, "PNG")) {
            std::fprintf(stderr, "duzozar-icon-render: %s: cannot write the picture\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
