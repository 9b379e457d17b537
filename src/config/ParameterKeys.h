/*
 * Declares every store name from one source: each X-macro list takes a macro argument X and
 * applies it to each name, so Param expands the lists into one constexpr ParameterKey per name,
 * and ParameterKeys.cpp expands them again into the ordered lists Param::parameters,
 * calibrationEdits and displays. A ParameterKey is only a pointer to the name's characters; it is
 * copied by value, compared by text and turned into a QString on demand. Adding a name means one
 * X(...) line in the right list, and the order of that list is the order every walk over it sees.
 */
#pragma once

#include <QList>
#include <QString>

// Every name the store knows, declared once: the parameters of the catalogue (the control names), the calibration
// edits and the derived and runtime displays. Code names a parameter by its constant (Param::TotalKFactorEdit), so a
// misspelt name does not compile; a name built at run time (a catalogue loop, an order list, a linearisation row, a
// file) becomes a key only through ParameterKey::fromName, which checks it. The names are the ones the operator and
// the files see; the catalogue test checks that every catalogue row has its constant and every constant its row.

// The parameters, in catalogue order.
#define DUZOZAR_PARAMETER_KEYS(X)                                                                                      \
    X(TotalUnitGroup)                                                                                                  \
    X(TotalDecimalsGroup)                                                                                              \
    X(TotalKFactorEdit)                                                                                                \
    X(TotalKFactorDecimalsGroup)                                                                                       \
    X(TotalMultiplyGroup)                                                                                              \
    X(FlowrateUnitGroup)                                                                                               \
    X(FlowrateIntervalGroup)                                                                                           \
    X(FlowrateDecimalsGroup)                                                                                           \
    X(FlowrateKFactorEdit)                                                                                             \
    X(FlowrateKFactorDecimalsGroup)                                                                                    \
    X(FlowratePulsesEdit)                                                                                              \
    X(FlowrateCutoffEdit)                                                                                              \
    X(DisplayFunctionGroup)                                                                                            \
    X(DisplayBrightnessGroup)                                                                                          \
    X(PowermanagementLCDNewGroup)                                                                                      \
    X(DisplayBargraphGroup)                                                                                            \
    X(DisplayBargraphEdit)                                                                                             \
    X(FlowmeterSignalGroup)                                                                                            \
    X(FlowmeterConversionGroup)                                                                                        \
    X(FlowmeterUnitGroup)                                                                                              \
    X(FlowmeterKFactorEdit)                                                                                            \
    X(FlowmeterKFactorDecimalsGroup)                                                                                   \
    X(LinearisationEnableGroup)                                                                                        \
    X(LinearisationDecimalsGroup)                                                                                      \
    X(LinearisationFactorGroup)                                                                                        \
    X(FrequencyEdit1)                                                                                                  \
    X(FactorEdit1)                                                                                                     \
    X(FrequencyEdit2)                                                                                                  \
    X(FactorEdit2)                                                                                                     \
    X(FrequencyEdit3)                                                                                                  \
    X(FactorEdit3)                                                                                                     \
    X(FrequencyEdit4)                                                                                                  \
    X(FactorEdit4)                                                                                                     \
    X(FrequencyEdit5)                                                                                                  \
    X(FactorEdit5)                                                                                                     \
    X(FrequencyEdit6)                                                                                                  \
    X(FactorEdit6)                                                                                                     \
    X(FrequencyEdit7)                                                                                                  \
    X(FactorEdit7)                                                                                                     \
    X(FrequencyEdit8)                                                                                                  \
    X(FactorEdit8)                                                                                                     \
    X(FrequencyEdit9)                                                                                                  \
    X(FactorEdit9)                                                                                                     \
    X(FrequencyEditA)                                                                                                  \
    X(FactorEditA)                                                                                                     \
    X(FrequencyEditB)                                                                                                  \
    X(FactorEditB)                                                                                                     \
    X(FrequencyEditC)                                                                                                  \
    X(FactorEditC)                                                                                                     \
    X(FrequencyEditD)                                                                                                  \
    X(FactorEditD)                                                                                                     \
    X(FrequencyEditE)                                                                                                  \
    X(FactorEditE)                                                                                                     \
    X(FrequencyEditF)                                                                                                  \
    X(FactorEditF)                                                                                                     \
    X(AnalogEnableGroup)                                                                                               \
    X(AnalogMinEdit)                                                                                                   \
    X(AnalogMaxEdit)                                                                                                   \
    X(AnalogCutoffEdit)                                                                                                \
    X(AnalogTuneMinEdit)                                                                                               \
    X(AnalogTuneMaxEdit)                                                                                               \
    X(AnalogFilterEdit)                                                                                                \
    X(PulseAmountEdit)                                                                                                 \
    X(PulseWidthEdit)                                                                                                  \
    X(PulseDecimalsGroup)                                                                                              \
    X(CommunicProtocolGroup)                                                                                           \
    X(CommunicSpeedGroup)                                                                                              \
    X(CommunicAddressEdit)                                                                                             \
    X(CommunicParityGroup)                                                                                             \
    X(CommunicDatabitsGroup)                                                                                           \
    X(CommDelayEdit)                                                                                                   \
    X(DataLogIntervalGroup)                                                                                            \
    X(DataLogDailyGroup)                                                                                               \
    X(DataLogDaily1)                                                                                                   \
    X(DataLogDaily2)                                                                                                   \
    X(pickTime)                                                                                                        \
    X(pickDate)                                                                                                        \
    X(OthersModelEdit)                                                                                                 \
    X(OthersVersionEdit)                                                                                               \
    X(OthersSerialEdit)                                                                                                \
    X(OthersPasswordEdit)                                                                                              \
    X(OthersTagEdit)                                                                                                   \
    X(OthersKeylockGroup)

// Entry fields beside the analog tune values; the store keeps them, they are no parameters of the instrument.
#define DUZOZAR_CALIBRATION_KEYS(X)                                                                                    \
    X(CalTuneMinEdit)                                                                                                  \
    X(CalTuneMaxEdit)

// The derived displays the store computes, the runtime value displays among them.
#define DUZOZAR_DISPLAY_KEYS(X)                                                                                        \
    X(TotalKFactorUnitLabel)                                                                                           \
    X(TotalKFactorValueLabel)                                                                                          \
    X(FlowrateKFactorUnitLabel)                                                                                        \
    X(FlowrateKFactorValueLabel)                                                                                       \
    X(FlowratePulsesValueLabel)                                                                                        \
    X(FlowrateCutoffValueLabel)                                                                                        \
    X(FlowmeterKFactorUnitLabel)                                                                                       \
    X(FlowmeterKFactorValueLabel)                                                                                      \
    X(DisplayBargraphUnitLabel)                                                                                        \
    X(AnalogMinValueLabel)                                                                                             \
    X(AnalogMaxValueLabel)                                                                                             \
    X(AnalogMinUnitLabel)                                                                                              \
    X(AnalogMaxUnitLabel)                                                                                              \
    X(AnalogCutoffValueLabel)                                                                                          \
    X(AnalogTuneMinValueLabel)                                                                                         \
    X(AnalogTuneMaxValueLabel)                                                                                         \
    X(AnalogFilterValueLabel)                                                                                          \
    X(PulseWidthValueLabel)                                                                                            \
    X(PulseAmountValueLabel)                                                                                           \
    X(PulseAmountUnitLabel)                                                                                            \
    X(OthersTagLabel)                                                                                                  \
    X(FlowrateUnitLabel)                                                                                               \
    X(FlowrateValueLabel)                                                                                              \
    X(TotalUnitLabel)                                                                                                  \
    X(TotalValueLabel)                                                                                                 \
    X(AccTotalUnitLabel)                                                                                               \
    X(AccTotalValueLabel)                                                                                              \
    X(Label7)                                                                                                          \
    X(MFactorLabel1)                                                                                                   \
    X(FreqLabel1)                                                                                                      \
    X(MFactorLabel2)                                                                                                   \
    X(FreqLabel2)                                                                                                      \
    X(MFactorLabel3)                                                                                                   \
    X(FreqLabel3)                                                                                                      \
    X(MFactorLabel4)                                                                                                   \
    X(FreqLabel4)                                                                                                      \
    X(MFactorLabel5)                                                                                                   \
    X(FreqLabel5)                                                                                                      \
    X(MFactorLabel6)                                                                                                   \
    X(FreqLabel6)                                                                                                      \
    X(MFactorLabel7)                                                                                                   \
    X(FreqLabel7)                                                                                                      \
    X(MFactorLabel8)                                                                                                   \
    X(FreqLabel8)                                                                                                      \
    X(MFactorLabel9)                                                                                                   \
    X(FreqLabel9)                                                                                                      \
    X(MFactorLabelA)                                                                                                   \
    X(FreqLabelA)                                                                                                      \
    X(MFactorLabelB)                                                                                                   \
    X(FreqLabelB)                                                                                                      \
    X(MFactorLabelC)                                                                                                   \
    X(FreqLabelC)                                                                                                      \
    X(MFactorLabelD)                                                                                                   \
    X(FreqLabelD)                                                                                                      \
    X(MFactorLabelE)                                                                                                   \
    X(FreqLabelE)                                                                                                      \
    X(MFactorLabelF)                                                                                                   \
    X(FreqLabelF)

// The name of a parameter or display of the store. Only the constants of Param and fromName make one.
class ParameterKey {
public:
    // The key of a name built at run time. Throws UnknownParameter for a name that no constant declares.
    static ParameterKey fromName(const QString& name);

    // Builds a new QString from the characters on each call; the names are stringised identifiers,
    // so Latin-1 reads them exactly. operator== compares keys without building a QString.
    QString name() const { return QString::fromLatin1(m_name); }

    // Equality goes by the characters of the names, not by the pointers, so it does not depend on
    // where the text is stored.
    friend bool operator==(ParameterKey a, ParameterKey b);

private:
    // Only Param may call the private constructor, so every key outside this header is a Param
    // constant, a copy of one, or the result of fromName.
    friend struct Param;
    // constexpr so the Param constants are made at compile time; explicit so a plain string
    // literal never turns into a key by itself. The pointer is kept, not the text, so the text
    // must outlive the key; the stringised names are literals with static storage.
    constexpr explicit ParameterKey(const char* name) : m_name(name) {}

    // Not owned and never freed. There is no default constructor, so every key carries a name from
    // one of the lists.
    const char* m_name;
};

// One constant per name; a struct rather than a namespace so that only it may make keys from text.
struct Param {
// #name stringises the identifier, so a constant's text is always exactly its own identifier and a
// name that is no valid C++ identifier cannot become a key. A name repeated in any of the three
// lists declares the member twice and fails to compile. As static constexpr members the constants
// need no definition elsewhere.
#define DUZOZAR_DECLARE_KEY(name) static constexpr ParameterKey name{#name};
    // Expanded in the order parameters, calibration edits, displays; the ordered lists are built
    // from the same macros, not from these members.
    DUZOZAR_PARAMETER_KEYS(DUZOZAR_DECLARE_KEY)
    DUZOZAR_CALIBRATION_KEYS(DUZOZAR_DECLARE_KEY)
    DUZOZAR_DISPLAY_KEYS(DUZOZAR_DECLARE_KEY)
#undef DUZOZAR_DECLARE_KEY

    // The constants of each list, in declaration order.
    static const QList<ParameterKey>& parameters();
    // Each list is built once on first call and returned by reference, so a caller may keep the
    // reference for the program's life.
    static const QList<ParameterKey>& calibrationEdits();
    // Includes the runtime value displays; ParameterRules::displayNames turns this list into its
    // names.
    static const QList<ParameterKey>& displays();
};
