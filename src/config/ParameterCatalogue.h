#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The instrument's parameters, described once. Every parameter is one control on one page of the main window and is
// named by that control. The pages are built from these rows; the register map, the configuration files and the
// factory values read their columns. Transfer and file orders are explicit key lists next to the code that walks them.

enum class ParameterKind {
    // Radio group; the value is the selected item's 0-based index.
    OptionGroup,
    // One-line edit holding an unsigned decimal integer as text, digits only while typing.
    NumberEdit,
    // One-line edit with free text.
    TextEdit,
    TimePicker,
    DatePicker,
};

// How a value travels in the instrument's registers. Decimals and units are never part of the register value.
enum class RegisterEncoding {
    None,
    // The selected item's index.
    Index,
    // The edit text as an integer; read back as signed decimal text.
    Decimal,
    // As Decimal, read back as unsigned decimal text.
    UnsignedDecimal,
    // Hours × 100 + minutes.
    TimeHhmm,
    // Hours × 10000 + minutes × 100 + seconds.
    TimeHhmmss,
    // (Year modulo 100) × 10000 + month × 100 + day, read back as 2000-2099.
    DateYymmdd,
    // One entry of the linearisation table (M-factor and frequency, 3 bytes each) at the selected entry.
    LinearisationEntry,
    // Model code (this register) and variant letter (register 173) combined into the model name; read only.
    ModelName,
    // Firmware version shown as three two-digit groups separated by colons; read only.
    VersionText,
    // Serial number shown as seven zero-padded digits; read only.
    SerialDigits,
    // Password shown as four zero-padded digits; written only when the edit is not empty.
    PasswordDigits,
};

struct ParameterDef {
    // Object name of the control, and the parameter's name everywhere in the program.
    QString name{};
    // Object name of the page (TotalSheet, ...).
    QString page{};
    ParameterKind kind = ParameterKind::OptionGroup;
    // Caption of the group box that holds the control.
    QString caption{};
    // Option groups: the item texts in index order.
    QStringList items{};
    // State when the window is created: an index for option groups, the text for edits, "HH:mm[:ss]" for time
    // pickers, "yyyy-MM-dd" for date pickers.
    QString initial{};
    // Edits: the most characters the operator may type; 0 for no limit. Values put in by the program are not cut.
    int maxLength = 0;
    bool readOnly = false;
    // The internal unit groups are hidden; their unit boxes are the operator's view.
    bool hidden = false;
    bool initiallyEnabled = true;
    // Pickers: the display format.
    QString displayFormat{};

    // A change refreshes the derived displays and marks the values as modified (the operation status asks for a
    // read or a write). Option groups and number edits do, unless their row says otherwise.
    bool refreshesDisplays = false;
    // K-factor decimals groups: the K-factor edit whose least value the decimals decide. A change of the decimals
    // raises that K-factor to it, and the edit's leave check takes its least value from this group.
    QString kFactorEdit{};

    // Item labels of device transfers. An empty write label means no write names the parameter: the read-only
    // texts (write bytes 0) are never written, the linearisation entries are written without prompts.
    QString readLabel{};
    QString writeLabel{};
    // Start register, or -1 when the parameter is not in the instrument.
    int registerAddress = -1;
    int readBytes = 0;
    int writeBytes = 0;
    RegisterEncoding encoding = RegisterEncoding::None;

    // Configuration file section (without brackets) and key; empty when the parameter is not in the files.
    QString section{};
    QString key{};
    // Value taken when the key is missing or, for integer keys, not an integer.
    QString readDefault{};
    // Default files leave out the instrument's bus settings and the password and identity texts.
    bool inDefaultFile = true;

    // Factory configuration: an index for option groups, the text for edits, "HH:mm:ss" for time pickers.
    QString factoryValue{};
    // Date pickers: the factory value is the current date.
    bool factoryIsToday = false;
};

namespace ParameterCatalogue {

// Every parameter, grouped by page in tab order.
const QList<ParameterDef>& parameters();

// The row of the named control, or nullptr when no parameter has that name.
const ParameterDef* find(const QString& name);

// The read label of the parameter whose value starts at holding register reg ("Total - Decimals"), for a frame's
// decoding; empty when no parameter starts there.
QString labelAtRegister(int reg);

// The K-factor decimals group of a K-factor edit, or nullptr when the edit is no K-factor.
const ParameterDef* kFactorDecimalsOf(const QString& kFactorEdit);

// The fifteen linearisation row characters "1" to "9" and "A" to "F".
const QStringList& linearisationRows();

} // namespace ParameterCatalogue
