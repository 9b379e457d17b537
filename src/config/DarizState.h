#pragma once

#include <QString>
#include <QtGlobal>

// The main window's shared state. The main window (TDarizForm) inherits it, so these are its fields; the editor,
// device transfer, file and runtime code take a reference to it instead of depending on the window.
struct TDarizState {
    // -1: no instrument; 0: offline configuration; otherwise the serial number of the identified instrument.
    qint32 DeviceMode = -1;
    // Model text, "_" and the six-digit firmware version of the selected model; empty when none is selected.
    QString DefaultConfigName{};
    // The identified instrument answered the data-log probe.
    bool LogCapable = false;
    // The store's batch states (ParameterStore::beginBatch), which only the store sets. Set while the derived displays
    // are recomputed or a device transfer runs.
    bool UpdatingValues = false;
    // Set while a file, the defaults or the device fill the store: unit-type changes then neither ask nor convert.
    bool LoadingValues = false;
    // The unit type in force before its latest change (an index of FlowmeterConversionGroup, "Auto volume" at start).
    int ConfirmedConversion = 1;
    // The current operation's transfer report already has its header.
    bool ReportHeaderWritten = false;
    // Set by the clock and calibration buttons: from then on every device write sends those values.
    bool ClockChanged = false;
    bool TuneMinCalibrated = false;
    bool TuneMaxCalibrated = false;
    // Company and location lines of the text exports.
    QString CompanyName{};
    QString DeviceLocation{};
};
