/*
 * Builds the table of every configuration parameter once, on the first call to parameters(), and
 * answers lookups over it by widget name, by register or by K-factor edit. buildCatalogue drives a
 * CatalogueBuilder page by page: page() and section() set context that each following option,
 * number, text or picker row copies, and the reference each call returns lets the caller adjust
 * fields the helpers leave at their defaults. Each row carries the widget's kind, caption and
 * starting value; the register, byte counts and encoding for device transfer; and the section, key
 * and defaults for configuration files. Every lookup returns the first match in list order, so the
 * order matters wherever rows share a register.
 */
#include "ParameterCatalogue.h"

#include "ParameterKeys.h"

namespace {

// The item index equals the number of decimals shown, and each text shows that many places, so a
// stored index of 2 reads as "0.02".
const QStringList kDisplayDecimals{QStringLiteral("0"), QStringLiteral("0.1"), QStringLiteral("0.02"),
                                   QStringLiteral("0.003")};
// Index and text coincide from 0 to 6, so a stored index reads directly as the digit count it
// names.
const QStringList kKFactorDecimals{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
// Shared by every on/off group: index 0 is Disabled and index 1 is Enabled.
const QStringList kDisabledEnabled{QStringLiteral("Disabled"), QStringLiteral("Enabled")};

// Rows are written page by page; the builder carries the current page and file section so each row states only
// what is its own.
class CatalogueBuilder {
public:
    // Starting a page also resets the section. A section() change made on the previous page
    // therefore never carries into the next one.
    void page(const QString& page, const QString& section) {
        m_page = page;
        m_section = section;
    }
    // Changes only the file section and keeps the page. The display page uses it to file one row
    // under POWERMANAGEMENT and then switch back.
    void section(const QString& section) { m_section = section; }

    // A one-byte option group transferred as its index.
    ParameterDef& option(ParameterKey name, const QString& caption, const QStringList& items, int initial,
                         const QString& label, int reg, const QString& key, const QString& readDefault,
                         const QString& factory) {
        // The initial index is stored as decimal text, so every row keeps its starting value as a
        // string. Both labels start equal, and callers override writeLabel where a write is
        // reported differently. The row is appended and a reference to it returned. QList may
        // reallocate on append, so that reference is only valid until the next row is added, and
        // each caller finishes its edits before the next builder call.
        m_rows.append(ParameterDef{.name = name.name(),
                                   .page = m_page,
                                   .kind = ParameterKind::OptionGroup,
                                   .caption = caption,
                                   .items = items,
                                   .initial = QString::number(initial),
                                   .refreshesDisplays = true,
                                   .readLabel = label,
                                   .writeLabel = label,
                                   .registerAddress = reg,
                                   .readBytes = 1,
                                   .writeBytes = 1,
                                   .encoding = RegisterEncoding::Index,
                                   .section = m_section,
                                   .key = key,
                                   .readDefault = readDefault,
                                   .factoryValue = factory});
        return m_rows.last();
    }

    // A number edit transferred as a decimal integer of the given byte count.
    ParameterDef& number(ParameterKey name, const QString& caption, int maxLength, const QString& initial,
                         const QString& label, int reg, int bytes, const QString& key, const QString& readDefault,
                         const QString& factory) {
        // The same byte count serves both directions, and the encoding starts as Decimal. Callers
        // switch it where a register holds unsigned or table-entry data.
        m_rows.append(ParameterDef{.name = name.name(),
                                   .page = m_page,
                                   .kind = ParameterKind::NumberEdit,
                                   .caption = caption,
                                   .initial = initial,
                                   .maxLength = maxLength,
                                   .refreshesDisplays = true,
                                   .readLabel = label,
                                   .writeLabel = label,
                                   .registerAddress = reg,
                                   .readBytes = bytes,
                                   .writeBytes = bytes,
                                   .encoding = RegisterEncoding::Decimal,
                                   .section = m_section,
                                   .key = key,
                                   .readDefault = readDefault,
                                   .factoryValue = factory});
        return m_rows.last();
    }

    // The builder gives text rows no initial text and no maxLength, and callers set these
    // afterwards where needed. The encoding is a parameter because text rows hold decimal,
    // unsigned, model, version, serial or password data.
    ParameterDef& text(ParameterKey name, const QString& caption, const QString& label, int reg, int bytes,
                       RegisterEncoding encoding, const QString& key, const QString& readDefault,
                       const QString& factory) {
        m_rows.append(ParameterDef{.name = name.name(),
                                   .page = m_page,
                                   .kind = ParameterKind::TextEdit,
                                   .caption = caption,
                                   .readLabel = label,
                                   .writeLabel = label,
                                   .registerAddress = reg,
                                   .readBytes = bytes,
                                   .writeBytes = bytes,
                                   .encoding = encoding,
                                   .section = m_section,
                                   .key = key,
                                   .readDefault = readDefault,
                                   .factoryValue = factory});
        return m_rows.last();
    }

    ParameterDef& picker(ParameterKind kind, ParameterKey name, const QString& caption, const QString& format,
                         const QString& initial, const QString& label, int reg, int bytes, RegisterEncoding encoding) {
        // Pickers get a display format but no section, key, read default or factory value. Callers
        // fill these in for the pickers that are stored in files or reset to a factory value.
        m_rows.append(ParameterDef{.name = name.name(),
                                   .page = m_page,
                                   .kind = kind,
                                   .caption = caption,
                                   .initial = initial,
                                   .displayFormat = format,
                                   .readLabel = label,
                                   .writeLabel = label,
                                   .registerAddress = reg,
                                   .readBytes = bytes,
                                   .writeBytes = bytes,
                                   .encoding = encoding});
        return m_rows.last();
    }

    // Moves the finished rows out. It is called once, at the end of buildCatalogue, and the
    // builder is not used after that.
    QList<ParameterDef> take() { return std::move(m_rows); }

private:
    // Copied into every row appended until the next page() or section() call.
    QString m_page{};
    QString m_section{};
    QList<ParameterDef> m_rows{};
};

// Decodes UTF-8, so unit texts with non-ASCII characters such as m³ come through intact. count is
// the array length taken with std::size.
QStringList unitItems(const char* const* texts, int count) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(QString::fromUtf8(texts[i]));
    return items;
}

// A unit group stores the index of its item, and the three lists differ. The same index can
// therefore name different units: index 6 is Oil BBL on the total page, CF on the flow rate page
// and oil bbl on the flowmeter page.
const char* const kTotalUnits[] = {"No unit", "L",  "m³",  "US GAL", "I GAL", "CF",
                                   "Oil BBL", "kg", "ton", "lb",     "US ton"};
const char* const kFlowrateUnits[] = {"No unit", "mL", "L", "m³", "US GAL", "I GAL", "CF",     "Oil BBL", "nL", "nm³",
                                      "SCF",     "mg", "g", "kg", "ton",    "lb",    "US ton", "rev",     "P"};
const char* const kFlowmeterUnits[] = {"No unit", "L",  "m³",  "US GAL", "I GAL", "CF",
                                       "oil bbl", "kg", "ton", "lb",     "US ton"};

// Rows follow the tab order of the pages they belong to. HOME and the runtime page add none.
QList<ParameterDef> buildCatalogue() {
    CatalogueBuilder b;
    // These captions are shared by same-named rows on the total, flow rate and flowmeter pages.
    // The surrounding spaces are part of each caption text.
    const QString internalUnitBox = QStringLiteral(" Internal Unit Box ");
    const QString kFactor = QStringLiteral(" K-Factor ");
    const QString kFactorDecimals = QStringLiteral(" Decimals K-Factor ");
    const QString decimals = QStringLiteral(" Decimals ");

    // Keys such as UNIT, DECIMALS and KFACTOR repeat in other sections, so in a file only the
    // section tells those entries apart.
    b.page(QStringLiteral("TotalSheet"), QStringLiteral("TOTAL"));
    // Although hidden, the unit group is still transferred at register 32 and stored under UNIT.
    // The widget starts at index 0, while the file default and the factory value are both index 1.
    b.option(Param::TotalUnitGroup, internalUnitBox, unitItems(kTotalUnits, std::size(kTotalUnits)), 0,
             QStringLiteral("Total - Unit"), 32, QStringLiteral("UNIT"), QStringLiteral("1"), QStringLiteral("1"))
        .hidden = true;
    b.option(Param::TotalDecimalsGroup, decimals, kDisplayDecimals, 0, QStringLiteral("Total - Decimals"), 33,
             QStringLiteral("DECIMALS"), QStringLiteral("0"), QStringLiteral("0"));
    // The K-factor edit takes up to 7 characters and transfers 3 bytes. Its decimal count lives in
    // the group below.
    b.number(Param::TotalKFactorEdit, kFactor, 7, QStringLiteral("1"), QStringLiteral("Total - K-Factor"), 34, 3,
             QStringLiteral("KFACTOR"), QStringLiteral("1"), QStringLiteral("1"));
    // kFactorEdit ties this group to its K-factor edit by widget name, and kFactorDecimalsOf finds
    // the group from that name.
    b.option(Param::TotalKFactorDecimalsGroup, kFactorDecimals, kKFactorDecimals, 0,
             QStringLiteral("Total - K-Factor Decimals"), 37, QStringLiteral("KFACTORDECIMALS"), QStringLiteral("0"),
             QStringLiteral("0"))
        .kFactorEdit = Param::TotalKFactorEdit.name();
    // The items are powers of ten: index n means multiply by 10 to the n.
    b.option(Param::TotalMultiplyGroup, QStringLiteral(" Factor X (multiply factor) "),
             {QStringLiteral("x 1"), QStringLiteral("x 10"), QStringLiteral("x 100"), QStringLiteral("x 1000")}, 0,
             QStringLiteral("Total - Multiply factor"), 47, QStringLiteral("FACTORX"), QStringLiteral("0"),
             QStringLiteral("0"));

    b.page(QStringLiteral("FlowrateSheet"), QStringLiteral("FLOWRATE"));
    // The widget starts at index 1 (mL), the file default is also 1, and the factory value is
    // index 2 (L).
    b.option(Param::FlowrateUnitGroup, internalUnitBox, unitItems(kFlowrateUnits, std::size(kFlowrateUnits)), 1,
             QStringLiteral("Flowrate - Unit"), 48, QStringLiteral("UNIT"), QStringLiteral("1"), QStringLiteral("2"))
        .hidden = true;
    // Index 1, per minute, is the starting value, the file default and the factory value.
    b.option(Param::FlowrateIntervalGroup, QStringLiteral(" Interval "),
             {QStringLiteral("/ Sec"), QStringLiteral("/ Min"), QStringLiteral("/ Hr"), QStringLiteral("/ Day")}, 1,
             QStringLiteral("Flowrate - Interval"), 49, QStringLiteral("INTERVAL"), QStringLiteral("1"),
             QStringLiteral("1"));
    b.option(Param::FlowrateDecimalsGroup, decimals, kDisplayDecimals, 0, QStringLiteral("Flowrate - Decimals"), 50,
             QStringLiteral("DECIMALS"), QStringLiteral("0"), QStringLiteral("0"));
    b.number(Param::FlowrateKFactorEdit, kFactor, 7, QStringLiteral("1"), QStringLiteral("Flowrate - K-Factor"), 51, 3,
             QStringLiteral("KFACTOR"), QStringLiteral("1"), QStringLiteral("1"));
    b.option(Param::FlowrateKFactorDecimalsGroup, kFactorDecimals, kKFactorDecimals, 0,
             QStringLiteral("Flowrate - K-Factor Decimals"), 54, QStringLiteral("KFACTORDECIMALS"), QStringLiteral("0"),
             QStringLiteral("0"))
        .kFactorEdit = Param::FlowrateKFactorEdit.name();
    // A one-byte register with a three-character edit. The value 10 is used for the start, the
    // file default and the factory value.
    b.number(Param::FlowratePulsesEdit, QStringLiteral(" Calculation "), 3, QStringLiteral("10"),
             QStringLiteral("Flowrate - Pulses"), 55, 1, QStringLiteral("PULSES"), QStringLiteral("10"),
             QStringLiteral("10"));
    // Cut-off uses two bytes and a four-character edit, with 300 throughout.
    b.number(Param::FlowrateCutoffEdit, QStringLiteral(" Cut-Off "), 4, QStringLiteral("300"),
             QStringLiteral("Flowrate - Cut-Off"), 56, 2, QStringLiteral("CUTOFF"), QStringLiteral("300"),
             QStringLiteral("300"));

    b.page(QStringLiteral("DisplaySheet"), QStringLiteral("DISPLAY"));
    b.option(Param::DisplayFunctionGroup, QStringLiteral(" Function "),
             {QStringLiteral("Total"), QStringLiteral("Rate")}, 0, QStringLiteral("Display - Function"), 64,
             QStringLiteral("FUNCTION"), QStringLiteral("0"), QStringLiteral("0"));
    // Index 5, 100%, is the start, the default and the factory value alike.
    b.option(Param::DisplayBrightnessGroup, QStringLiteral(" Backlight Brightness "),
             {QStringLiteral("Off"), QStringLiteral("20%"), QStringLiteral("40%"), QStringLiteral("60%"),
              QStringLiteral("80%"), QStringLiteral("100%")},
             5, QStringLiteral("Display - Brightness"), 67, QStringLiteral("BRIGHTNESS"), QStringLiteral("5"),
             QStringLiteral("5"));
    // LCD update time sits on the display page but is filed under POWERMANAGEMENT. The section()
    // call below switches back to DISPLAY, so moving this row means moving both calls with it.
    b.section(QStringLiteral("POWERMANAGEMENT"));
    b.option(Param::PowermanagementLCDNewGroup, QStringLiteral(" LCD Update Time"),
             {QStringLiteral("Fast"), QStringLiteral("1 second"), QStringLiteral("3 seconds"),
              QStringLiteral("15 seconds"), QStringLiteral("30 seconds"), QStringLiteral("Off")},
             1, QStringLiteral("Display - LCD New"), 80, QStringLiteral("LCDNEW"), QStringLiteral("1"),
             QStringLiteral("1"));
    b.section(QStringLiteral("DISPLAY"));
    // The factory value is Enabled, while the widget start and the file default are Disabled.
    b.option(Param::DisplayBargraphGroup, QStringLiteral(" Bargraph "), kDisabledEnabled, 0,
             QStringLiteral("Display - Bargraph"), 58, QStringLiteral("BARGRAPH"), QStringLiteral("0"),
             QStringLiteral("1"));
    // This is the one number row switched to UnsignedDecimal, and it transfers 4 bytes. Its file
    // default is 1000, but both the widget start and the factory value are 1.
    b.number(Param::DisplayBargraphEdit, QStringLiteral(" Bargraph Flowrate Span "), 7, QStringLiteral("1"),
             QStringLiteral("Display - Ratespan"), 59, 4, QStringLiteral("GRAPHSPAN"), QStringLiteral("1000"),
             QStringLiteral("1"))
        .encoding = RegisterEncoding::UnsignedDecimal;

    b.page(QStringLiteral("FlowmeterSheet"), QStringLiteral("FLOWMETER"));
    // Index 8 is Coil Low, used as the start, the default and the factory value.
    b.option(Param::FlowmeterSignalGroup, QStringLiteral(" Signal "),
             {QStringLiteral("NPN"), QStringLiteral("NPN Low Pass"), QStringLiteral("Reed"),
              QStringLiteral("Reed Low Pass"), QStringLiteral("PNP"), QStringLiteral("PNP Low Pass"),
              QStringLiteral("Namur"), QStringLiteral("Coil High"), QStringLiteral("Coil Low"),
              QStringLiteral("8.2V dc"), QStringLiteral("24V dc")},
             8, QStringLiteral("Flowmeter - Signal"), 96, QStringLiteral("SIGNAL"), QStringLiteral("8"),
             QStringLiteral("8"));
    // The first device read reports it as "Flowmeter - Conversion", the second and every write as "... Unit type".
    b.option(Param::FlowmeterConversionGroup, QStringLiteral(" Units (automatic unit conversion) "),
             {QStringLiteral("Hand"), QStringLiteral("Auto volume"), QStringLiteral("Auto mass")}, 1,
             QStringLiteral("Flowmeter - Conversion"), 1051, QStringLiteral("UNITCONVERSION"), QStringLiteral("1"),
             QStringLiteral("1"))
        .writeLabel = QStringLiteral("Flowmeter - Unit type");
    // The flowmeter registers lie above 1000, and here the unit at 1050 follows the conversion at
    // 1051, so list order does not follow register order.
    b.option(Param::FlowmeterUnitGroup, internalUnitBox, unitItems(kFlowmeterUnits, std::size(kFlowmeterUnits)), 1,
             QStringLiteral("Flowmeter - Unit"), 1050, QStringLiteral("UNIT"), QStringLiteral("1"), QStringLiteral("1"))
        .hidden = true;
    b.number(Param::FlowmeterKFactorEdit, kFactor, 7, QStringLiteral("1"), QStringLiteral("Flowmeter - K-Factor"), 1046,
             3, QStringLiteral("KFACTOR"), QStringLiteral("1"), QStringLiteral("1"));
    b.option(Param::FlowmeterKFactorDecimalsGroup, kFactorDecimals, kKFactorDecimals, 0,
             QStringLiteral("Flowmeter - K-Factor Decimals"), 1049, QStringLiteral("KFACTORDECIMALS"),
             QStringLiteral("0"), QStringLiteral("0"))
        .kFactorEdit = Param::FlowmeterKFactorEdit.name();

    b.page(QStringLiteral("LinearisationSheet"), QStringLiteral("LINEARISATION"));
    // Reads report "Enabled" and writes report "Enable"; only the label text differs between the
    // two directions.
    b.option(Param::LinearisationEnableGroup, QStringLiteral(" Linearization "), kDisabledEnabled, 0,
             QStringLiteral("Linearization - Enabled"), 1038, QStringLiteral("LINEARISE"), QStringLiteral("0"),
             QStringLiteral("0"))
        .writeLabel = QStringLiteral("Linearization - Enable");
    // Unlike the other decimal groups, the file default and factory value are 1 while the widget
    // starts at 0.
    b.option(Param::LinearisationDecimalsGroup, QStringLiteral(" Decimals Frequency "), kDisplayDecimals, 0,
             QStringLiteral("Linearization - Decimals"), 1039, QStringLiteral("DECIMALS"), QStringLiteral("1"),
             QStringLiteral("1"));
    // Not in the instrument; only the files carry it. Its single item makes every stored index 0.
    ParameterDef& factorGroup =
        b.option(Param::LinearisationFactorGroup, QStringLiteral(" Calculation Factor "), {QStringLiteral("M-Factor")},
                 0, QString(), -1, QStringLiteral("FACTORS"), QStringLiteral("1"), QStringLiteral("1"));
    // With zero byte counts, encoding None and register -1, this row has nothing to transfer. Its
    // empty label also keeps labelAtRegister from ever returning it.
    factorGroup.refreshesDisplays = false;
    factorGroup.readBytes = 0;
    factorGroup.writeBytes = 0;
    factorGroup.encoding = RegisterEncoding::None;
    // Each row adds a frequency edit and then a factor edit, 30 rows in all. Names, keys and
    // labels take the row suffix, so row A gives FrequencyEditA keyed FREQA and FactorEditA keyed
    // FACTA.
    for (const QString& row : ParameterCatalogue::linearisationRows()) {
        // Each row is one table entry at register 1024, selected beforehand; both edits share its label.
        const QString label = QStringLiteral("Linearization - Frequencies ") + row;
        ParameterDef& frequency = b.number(ParameterKey::fromName(QStringLiteral("FrequencyEdit") + row),
                                           QStringLiteral("Frequency"), 5, QStringLiteral("0"), label, 1024, 6,
                                           QStringLiteral("FREQ") + row, QStringLiteral("0"), QStringLiteral("0"));
        // The entry encoding replaces Decimal. The cleared write label leaves only the read label
        // on these rows.
        frequency.encoding = RegisterEncoding::LinearisationEntry;
        frequency.writeLabel.clear();
        // The factor starts at 1 and resets to 1, but a file without the key reads as 0.
        ParameterDef& factor = b.number(ParameterKey::fromName(QStringLiteral("FactorEdit") + row),
                                        QStringLiteral("M-Factor"), 7, QStringLiteral("1"), label, 1024, 6,
                                        QStringLiteral("FACT") + row, QStringLiteral("0"), QStringLiteral("1"));
        factor.encoding = RegisterEncoding::LinearisationEntry;
        factor.writeLabel.clear();
    }

    b.page(QStringLiteral("AnalogSheet"), QStringLiteral("ANALOG"));
    // Same read/write label split as the linearisation switch.
    b.option(Param::AnalogEnableGroup, QStringLiteral(" Analog Output "), kDisabledEnabled, 0,
             QStringLiteral("Analog Output - Enabled"), 112, QStringLiteral("ENABLE"), QStringLiteral("0"),
             QStringLiteral("0"))
        .writeLabel = QStringLiteral("Analog Output - Enable");
    // The widget starts at 1, while the file default and factory value are 0; for the maximum
    // below, only the widget start differs.
    b.number(Param::AnalogMinEdit, QStringLiteral(" Flowrate Min "), 7, QStringLiteral("1"),
             QStringLiteral("Analog Output - Flowrate Min"), 113, 3, QStringLiteral("RATEMIN"), QStringLiteral("0"),
             QStringLiteral("0"));
    b.number(Param::AnalogMaxEdit, QStringLiteral(" Flowrate Max "), 7, QStringLiteral("1"),
             QStringLiteral("Analog Output - Flowrate Max"), 116, 3, QStringLiteral("RATEMAX"), QStringLiteral("99999"),
             QStringLiteral("99999"));
    // A two-character edit on a two-byte register; it starts at 10 and both defaults are 0.
    b.number(Param::AnalogCutoffEdit, QStringLiteral(" Cut-off "), 2, QStringLiteral("10"),
             QStringLiteral("Analog Output - Cut-Off"), 119, 2, QStringLiteral("CUTOFF"), QStringLiteral("0"),
             QStringLiteral("0"));
    // Read-only only in the widget: the tune rows keep their write label and byte counts.
    b.number(Param::AnalogTuneMinEdit, QStringLiteral(" Tune Min "), 4, QStringLiteral("0"),
             QStringLiteral("Analog Output - Tune Min"), 120, 2, QStringLiteral("TUNEMIN"), QStringLiteral("0"),
             QStringLiteral("0"))
        .readOnly = true;
    b.number(Param::AnalogTuneMaxEdit, QStringLiteral(" Tune Max "), 4, QStringLiteral("9999"),
             QStringLiteral("Analog Output - Tune Max"), 122, 2, QStringLiteral("TUNEMAX"), QStringLiteral("9999"),
             QStringLiteral("9999"))
        .readOnly = true;
    b.number(Param::AnalogFilterEdit, QStringLiteral(" Filter "), 2, QStringLiteral("1"),
             QStringLiteral("Analog Output - Filter"), 127, 1, QStringLiteral("FILTER"), QStringLiteral("1"),
             QStringLiteral("1"));

    b.page(QStringLiteral("PulseSheet"), QStringLiteral("PULSE"));
    // Reads and writes report different label texts for the amount and for the width below.
    b.number(Param::PulseAmountEdit, QStringLiteral(" Pulse Amount "), 7, QStringLiteral("1000"),
             QStringLiteral("Pulse Output - Pulse Amount"), 130, 3, QStringLiteral("AMOUNT"), QStringLiteral("1000"),
             QStringLiteral("1000"))
        .writeLabel = QStringLiteral("Pulse Output - Amount");
    // The widget starts at 10, while the file default and factory value are 0.
    b.number(Param::PulseWidthEdit, QStringLiteral(" Pulse Width "), 3, QStringLiteral("10"),
             QStringLiteral("Pulse Output - Pulse Width"), 128, 1, QStringLiteral("WIDTH"), QStringLiteral("0"),
             QStringLiteral("0"))
        .writeLabel = QStringLiteral("Pulse Output - Width");
    b.option(Param::PulseDecimalsGroup, QStringLiteral(" Decimals Pulse "), kDisplayDecimals, 0,
             QStringLiteral("Pulse Output - Decimals"), 133, QStringLiteral("DECIMALS"), QStringLiteral("0"),
             QStringLiteral("0"));

    b.page(QStringLiteral("CommunicationSheet"), QStringLiteral("COMMUNICATION"));
    // All six Modbus rows on this page set inDefaultFile to false.
    b.option(Param::CommunicProtocolGroup, QStringLiteral(" Mode "),
             {QStringLiteral("Off"), QStringLiteral("RTU"), QStringLiteral("ASCII")}, 1,
             QStringLiteral("Modbus - Mode"), 146, QStringLiteral("PROTOCOL"), QStringLiteral("1"), QStringLiteral("1"))
        .inDefaultFile = false;
    // Index 3 is plain 9600; "9600 HP" is the separate index 4.
    b.option(Param::CommunicSpeedGroup, QStringLiteral(" Speed (baudrate) "),
             {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
              QStringLiteral("9600 HP"), QStringLiteral("19200"), QStringLiteral("38400")},
             3, QStringLiteral("Modbus - Speed"), 144, QStringLiteral("SPEED"), QStringLiteral("3"),
             QStringLiteral("3"))
        .inDefaultFile = false;
    // A one-byte address edited as free text and transferred as a decimal integer, with its own
    // write label.
    ParameterDef& address =
        b.text(Param::CommunicAddressEdit, QStringLiteral(" Address "), QStringLiteral("Modbus - Address"), 145, 1,
               RegisterEncoding::Decimal, QStringLiteral("ADDRESS"), QStringLiteral("1"), QStringLiteral("1"));
    address.writeLabel = QStringLiteral("Modbus - Bus Address");
    address.inDefaultFile = false;
    // Parity at 1272 and databits at 1271 lie far from the other Modbus registers.
    b.option(Param::CommunicParityGroup, QStringLiteral(" Parity "),
             {QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd")}, 0,
             QStringLiteral("Modbus - Parity"), 1272, QStringLiteral("PARITY"), QStringLiteral("0"),
             QStringLiteral("0"))
        .inDefaultFile = false;
    b.option(Param::CommunicDatabitsGroup, QStringLiteral(" Databits "),
             {QStringLiteral("8 Bits"), QStringLiteral("7 Bits")}, 0, QStringLiteral("Modbus - Databits"), 1271,
             QStringLiteral("DATABITS"), QStringLiteral("0"), QStringLiteral("0"))
        .inDefaultFile = false;
    // An unsigned two-byte text row at register 14, kept with the Modbus settings on this page.
    ParameterDef& delay =
        b.text(Param::CommDelayEdit, QStringLiteral(" Communication Delay "),
               QStringLiteral("Modbus - Communication Delay"), 14, 2, RegisterEncoding::UnsignedDecimal,
               QStringLiteral("COMMDELAY"), QStringLiteral("15"), QStringLiteral("15"));
    // text() sets no starting value, so the delay gets its 15 here.
    delay.initial = QStringLiteral("15");
    delay.inDefaultFile = false;

    b.page(QStringLiteral("LogParamSheet"), QStringLiteral("DATALOGGING"));
    // The widget starts at index 6 (1 hr), while the file default and factory value are 0
    // (Disable).
    ParameterDef& interval =
        b.option(Param::DataLogIntervalGroup, QStringLiteral(" Log Interval "),
                 {QStringLiteral("Disable"), QStringLiteral("1 min"), QStringLiteral("5 min"), QStringLiteral("10 min"),
                  QStringLiteral("15 min"), QStringLiteral("30 min"), QStringLiteral("1 hr"), QStringLiteral("2 hr"),
                  QStringLiteral("3 hr"), QStringLiteral("4 hr"), QStringLiteral("6 hr"), QStringLiteral("8 hr")},
                 6, QStringLiteral("Datalogging - Log Interval"), 576, QStringLiteral("LOGINT"), QStringLiteral("0"),
                 QStringLiteral("0"));
    // option() always uses one byte. These two datalogging groups are widened to two bytes and do
    // not refresh the displays.
    interval.readBytes = interval.writeBytes = 2;
    interval.refreshesDisplays = false;
    // The widget starts at index 2 (Dual), while both defaults are 0 (Disable).
    ParameterDef& daily = b.option(Param::DataLogDailyGroup, QStringLiteral(" Daily Log "),
                                   {QStringLiteral("Disable"), QStringLiteral("Single"), QStringLiteral("Dual")}, 2,
                                   QStringLiteral("Datalogging - Daily Log"), 577, QStringLiteral("DAILYLOG"),
                                   QStringLiteral("0"), QStringLiteral("0"));
    daily.readBytes = daily.writeBytes = 2;
    daily.refreshesDisplays = false;
    const struct {
        ParameterKey name;
        const char* caption;
        const char* initial;
        const char* readLabel;
        const char* writeLabel;
        int reg;
        const char* key;
    } dailyTimes[] = {
        {Param::DataLogDaily1, " Daily 1 (HH:MM) ", "08:00", "Datalogging - Daily 1", "Datalogging - Daily Hour 1", 578,
         "DAILY1"},
        {Param::DataLogDaily2, " Daily 2 (HH:MM) ", "17:00", "Datalogging - Daily 2", "Datalogging - Daily Hour 2", 580,
         "DAILY2"},
    };
    // Each daily time becomes a two-byte HH:mm picker with its own read and write labels.
    for (const auto& t : dailyTimes) {
        ParameterDef& def = b.picker(ParameterKind::TimePicker, t.name, QString::fromLatin1(t.caption),
                                     QStringLiteral("HH:mm"), QString::fromLatin1(t.initial),
                                     QString::fromLatin1(t.readLabel), t.reg, 2, RegisterEncoding::TimeHhmm);
        def.writeLabel = QString::fromLatin1(t.writeLabel);
        // picker() gives no section, key or defaults, so each daily time sets them here. Its
        // defaults include seconds, even though the picker shows only hours and minutes.
        def.section = QStringLiteral("DATALOGGING");
        def.key = QString::fromLatin1(t.key);
        def.readDefault = QStringLiteral("00:00:00");
        def.factoryValue = QStringLiteral("00:00:00");
    }
    // The instrument clock is not in the files; "Reset time" enables the time picker.
    ParameterDef& clockTime = b.picker(ParameterKind::TimePicker, Param::pickTime, QStringLiteral(" Time (HH:MM:SS)"),
                                       QStringLiteral("HH:mm:ss"), QStringLiteral("08:12:23"),
                                       QStringLiteral("Datalogging - Time"), 176, 4, RegisterEncoding::TimeHhmmss);
    // Beyond starting disabled, only a factory value is set; the clock time gets no section, key
    // or read default.
    clockTime.initiallyEnabled = false;
    clockTime.factoryValue = QStringLiteral("00:00:00");
    // The date reads four bytes at 179 but writes three. Through factoryIsToday, its factory value
    // is the current date rather than fixed text.
    ParameterDef& clockDate = b.picker(
        ParameterKind::DatePicker, Param::pickDate, QStringLiteral(" Date (YYYY-MM-DD) "), QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("2015-08-11"), QStringLiteral("Datalogging - Date"), 179, 4, RegisterEncoding::DateYymmdd);
    clockDate.writeBytes = 3;
    clockDate.factoryIsToday = true;

    b.page(QStringLiteral("OthersSheet"), QStringLiteral("OTHERS"));
    const struct {
        ParameterKey name;
        const char* caption;
        const char* label;
        int reg;
        int bytes;
        RegisterEncoding encoding;
        const char* key;
    } identity[] = {
        {Param::OthersModelEdit, " Model ", "Others - Model", 160, 2, RegisterEncoding::ModelName, "MODEL"},
        {Param::OthersVersionEdit, " Software Version ", "Others - Software Version", 162, 2,
         RegisterEncoding::VersionText, "VERSION"},
        {Param::OthersSerialEdit, " Serial Number ", "Others - Serial Number", 165, 3, RegisterEncoding::SerialDigits,
         "SERIAL"},
    };
    // Model, version and serial become read-only text rows with no write bytes and no write label.
    // Each has "Not set" as its file default, no factory value, and is left out of the default
    // file.
    for (const auto& t : identity) {
        ParameterDef& def = b.text(t.name, QString::fromLatin1(t.caption), QString::fromLatin1(t.label), t.reg, t.bytes,
                                   t.encoding, QString::fromLatin1(t.key), QStringLiteral("Not set"), QString());
        def.readOnly = true;
        def.writeLabel.clear();
        def.writeBytes = 0;
        def.inDefaultFile = false;
    }
    // The file default is "Not set" but the factory value is 7315. maxLength is set afterwards
    // because text() leaves it unset.
    ParameterDef& password = b.text(Param::OthersPasswordEdit, QStringLiteral(" Password "),
                                    QStringLiteral("Others - Password"), 168, 2, RegisterEncoding::PasswordDigits,
                                    QStringLiteral("PASSWORD"), QStringLiteral("Not set"), QStringLiteral("7315"));
    password.maxLength = 4;
    password.inDefaultFile = false;
    // The tag number is a plain three-byte number row that starts at 0 and resets to 0.
    b.number(Param::OthersTagEdit, QStringLiteral(" Tagnumber "), 7, QStringLiteral("0"),
             QStringLiteral("Others - Tagnumber"), 170, 3, QStringLiteral("TAG"), QStringLiteral("0"),
             QStringLiteral("0"));
    // The widget starts Disabled, but the file default and the factory value are 1 (Enabled).
    b.option(Param::OthersKeylockGroup, QStringLiteral(" Keylock "), kDisabledEnabled, 0,
             QStringLiteral("Others - Keylock"), 139, QStringLiteral("KEYLOCK"), QStringLiteral("1"),
             QStringLiteral("1"));

    // Hands the full list to parameters(), which keeps it for the program's lifetime.
    return b.take();
}

} // namespace

namespace ParameterCatalogue {

// Built once, on the first call. Pointers returned by find and kFactorDecimalsOf point into this
// list and stay valid until the program ends.
const QList<ParameterDef>& parameters() {
    static const QList<ParameterDef> rows = buildCatalogue();
    return rows;
}

// Linear scan by widget name. It returns the first match, or nullptr for an unknown name; for
// example, "FactorEditA" gives the factor edit of table row A.
const ParameterDef* find(const QString& name) {
    for (const ParameterDef& def : parameters())
        if (def.name == name)
            return &def;
    return nullptr;
}

// Returns the read label of the first row at that register that has one, or an empty QString. The
// thirty linearisation edits all sit at 1024, so labelAtRegister(1024) gives "Linearization -
// Frequencies 1".
QString labelAtRegister(int reg) {
    for (const ParameterDef& def : parameters())
        if (def.registerAddress == reg && !def.readLabel.isEmpty())
            return def.readLabel;
    return QString();
}

// The isEmpty test stops an empty argument from matching every row that never sets kFactorEdit.
// Only the total, flow rate and flowmeter decimals groups set it.
const ParameterDef* kFactorDecimalsOf(const QString& kFactorEdit) {
    for (const ParameterDef& def : parameters())
        if (!def.kFactorEdit.isEmpty() && def.kFactorEdit == kFactorEdit)
            return &def;
    return nullptr;
}

// The fifteen table-row suffixes, 1 to 9 then A to F. buildCatalogue appends them to edit names,
// labels and file keys in this order.
const QStringList& linearisationRows() {
    static const QStringList rows{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                  QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                  QStringLiteral("9"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    return rows;
}

} // namespace ParameterCatalogue
