/*
 * Builds a configuration-file test harness inside a temporary folder, where only the program
 * folder is created up front. The constructor has to build the pieces in a fixed order: the tab
 * widget with one empty page per catalogue entry, then the values over the shared state and
 * scripted dialogs, then the pages over both, and last the file commands over all of them. The
 * file commands get a clock and a version text that never change, so saved bytes can be compared
 * exactly. The other helpers read and write files and build the message requests a test expects.
 */
#include "FilesTestBench.h"

#include "ModelCatalogue.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

FilesTestBench::FilesTestBench(StorageFlush flush) {
    programFolder = dir.filePath(QStringLiteral("program"));
    userFolder = dir.filePath(QStringLiteral("user/config"));
    settingsFile = dir.filePath(QStringLiteral("program/duzozar.ini"));
    // Only the program folder is made here; the user folder path stays uncreated until something
    // else makes it.
    QDir().mkpath(programFolder);

    pageControl = std::make_unique<QTabWidget>();
    // One bare tab per catalogue entry, in catalogue order, carrying the entry's object name and
    // caption.
    for (const PageInfo& info : ModelCatalogue::pages()) {
        auto* sheet = new QWidget;
        sheet->setObjectName(info.objectName);
        pageControl->addTab(sheet, info.caption);
    }
    values = std::make_unique<ParameterValues>(state, dialogs);
    pages = std::make_unique<ParameterPages>(pageControl.get(), *values);
    // The lambdas forward to the static helpers, so every timestamp and version line the files
    // write is the same on each run.
    files = std::make_unique<ConfigurationFiles>(
        pageControl.get(), state, *pages, dialogs,
        ConfigurationFiles::Environment{.defaults = DefaultFileLocation(programFolder, userFolder),
                                        .settingsFilePath = settingsFile,
                                        .versionText = [] { return versionText(); },
                                        .now = [] { return fixedNow(); },
                                        .flush = flush});
}

QDateTime FilesTestBench::fixedNow() {
    return QDateTime(QDate(2015, 8, 11), QTime(14, 7, 9));
}

QString FilesTestBench::versionText() {
    return QStringLiteral("Version: 1.2 (build: 0.3)");
}

void FilesTestBench::select(const QString& model, int firmwareVersion, qint32 deviceMode) {
    // Only the name and mode change; no file is read, so the values keep whatever they held
    // before.
    state.DefaultConfigName = ModelCatalogue::defaultConfigName(model, firmwareVersion);
    state.DeviceMode = deviceMode;
}

QString FilesTestBench::path(const QString& fileName) const {
    return dir.filePath(fileName);
}

// A file that can't be opened reads as an empty array, just like an empty file.
QByteArray FilesTestBench::readFile(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void FilesTestBench::writeFile(const QString& path, const QByteArray& bytes) const {
    QFile file(path);
    // An open failure is silently ignored; Truncate drops any earlier content first.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray FilesTestBench::configurationBytes(const QByteArray& lines) const {
    // Only the identity line gets its CR LF here; the caller's lines are appended unchanged, so
    // they must carry their own endings, e.g. "A=1\r\n".
    return "[MODEL]\r\nID=" + state.DefaultConfigName.toLatin1() + "\r\n" + lines;
}

QString FilesTestBench::problems() const {
    // An empty problem list joins to an empty string.
    return dialogs.problems().join(QLatin1Char('\n'));
}

QString FilesTestBench::plainCaption() {
    return QGuiApplication::applicationDisplayName();
}

MessageRequest FilesTestBench::conversionQuestion() {
    return MessageRequest{.text = QStringLiteral("Changing the Flowmeter - Unit type setting will reset the Total and "
                                                 "Flowrate units to their default values. Do you wish to proceed?"),
                          .caption = QStringLiteral("Reset to default"),
                          .icon = DialogIcon::Warning,
                          .buttons = DialogButton::Yes | DialogButton::No};
}

MessageRequest FilesTestBench::plainMessage(const QString& text) {
    return MessageRequest{
        .text = text, .caption = plainCaption(), .icon = DialogIcon::None, .buttons = DialogButton::Ok};
}
