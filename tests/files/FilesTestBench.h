#pragma once

#include "ConfigurationFiles.h"
#include "DarizState.h"
#include "ParameterPages.h"
#include "ScriptedOperatorDialogs.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

// The parameter pages, the main window's state, a scripted operator and the file commands, with the program and user
// folders and the settings file in a temporary folder and a clock that always reads 2015-08-11 14:07:09.
class FilesTestBench {
public:
    // flush: how the files' saves flush to the storage (the system's calls unless a test makes them fail).
    explicit FilesTestBench(StorageFlush flush = {});

    static QDateTime fixedNow();
    static QString versionText();

    // Selects a model as the main window does, without loading its default file: offline (firmware 0, DeviceMode 0)
    // or connected (serial > 0) with the given firmware version.
    void select(const QString& model, int firmwareVersion = 0, qint32 deviceMode = 0);

    QString path(const QString& fileName) const;
    QByteArray readFile(const QString& path) const;
    void writeFile(const QString& path, const QByteArray& bytes) const;
    // A configuration file for the selected model: the identity line and then the given lines, CR LF ended.
    QByteArray configurationBytes(const QByteArray& lines) const;

    // The dialogs' problems as one text for a failure message; empty when the script was followed.
    QString problems() const;
    // The caption of plain message boxes and of the invalid-time error.
    static QString plainCaption();
    static MessageRequest plainMessage(const QString& text);
    // The pages' question before a change of the unit conversion mode.
    static MessageRequest conversionQuestion();

    QTemporaryDir dir;
    QString programFolder;
    QString userFolder;
    QString settingsFile;
    TDarizState state;
    ScriptedOperatorDialogs dialogs;
    std::unique_ptr<QTabWidget> pageControl;
    // The configuration, and the pages that show it.
    std::unique_ptr<ParameterValues> values;
    std::unique_ptr<ParameterPages> pages;
    std::unique_ptr<ConfigurationFiles> files;
};
