// Where the boxes of each parameter page stand: columns of group boxes, each column stacked from the top.
#include "ParameterPages.h"

#include <QBoxLayout>
#include <QTabWidget>
#include <initializer_list>

namespace {

using Column = std::initializer_list<const char*>;

// One page, named by object name, with its columns of widget names listed top to bottom.
struct PageLayout {
    const char* page;
    std::initializer_list<Column> columns;
    // The last column takes the spare width (the linearisation table); otherwise the spare width stays on the right.
    bool lastColumnStretches = false;
};

// The names are looked up with control() while the layouts are built, so they must match the
// object names set by buildControls, buildUnitBoxes and buildLinearisationTable.
const PageLayout kPageLayouts[] = {
    {"TotalSheet",
     {{"TotalUnitGroupBox"},
      {"TotalDecimalsGroup", "TotalMultiplyGroup"},
      {"TotalKFactorBox", "TotalKFactorDecimalsGroup"}}},
    {"FlowrateSheet",
     {{"FlowrateUnitGroupBox"},
      {"FlowrateIntervalGroup", "FlowrateDecimalsGroup"},
      {"FlowrateKFactorBox", "FlowrateKFactorDecimalsGroup", "FlowratePulsesBox", "FlowrateCutoffBox"}}},
    {"DisplaySheet",
     {{"DisplayFunctionGroup", "DisplayBargraphGroup", "DisplayBargraphBox"},
      {"DisplayBrightnessGroup"},
      {"PowermanagementLCDNewGroup"}}},
    {"FlowmeterSheet",
     {{"FlowmeterSignalGroup"},
      {"FlowmeterConversionGroup", "FlowmeterKFactorBox", "FlowmeterKFactorDecimalsGroup"},
      {"FlowmeterUnitGroupBox"}}},
    {"LinearisationSheet",
     {{"LinearisationEnableGroup", "LinearisationDecimalsGroup", "LinearisationFactorGroup"}, {"ScrollBox1"}},
     true},
    {"AnalogSheet",
     {{"AnalogEnableGroup", "AnalogCutoffBox", "AnalogFilterBox"},
      {"AnalogMinBox", "AnalogMaxBox"},
      {"AnalogTuneMinBox", "AnalogTuneMaxBox"}}},
    {"PulseSheet", {{"PulseAmountBox", "PulseWidthBox"}, {"PulseDecimalsGroup"}}},
    {"CommunicationSheet",
     {{"CommunicProtocolGroup", "CommunicParityGroup", "CommunicDatabitsGroup"},
      {"CommunicSpeedGroup"},
      {"CommunicAddressBox", "CommDelayBox"}}},
    {"LogParamSheet",
     {{"DataLogIntervalGroup"},
      {"DataLogDailyGroup", "DataLogDaily1Box", "DataLogDaily2Box"},
      {"pickTimeBox", "pickDateBox"}}},
    {"OthersSheet",
     {{"OthersModelBox", "OthersVersionBox", "OthersSerialBox"},
      {"OthersPasswordBox", "OthersTagBox", "OthersKeylockGroup"}}},
};

} // namespace

// Gives each listed page a horizontal layout with one vertical stack per column.
void ParameterPages::buildLayouts() {
    for (const PageLayout& layout : kPageLayouts) {
        auto* columns = new QHBoxLayout(page(QString::fromLatin1(layout.page)));
        columns->setContentsMargins(10, 10, 10, 10);
        columns->setSpacing(10);
        // Counts the columns still to place, which picks out the last one. Example: on
        // LinearisationSheet the first column still has 1 remaining and gets a bottom stretch,
        // while ScrollBox1's column reaches 0 and gets none, so the scroll area fills the height.
        qsizetype remaining = static_cast<qsizetype>(layout.columns.size());
        for (const Column& column : layout.columns) {
            auto* stack = new QVBoxLayout;
            stack->setSpacing(8);
            for (const char* name : column)
                stack->addWidget(control(QString::fromLatin1(name)));
            if (--remaining > 0 || !layout.lastColumnStretches)
                stack->addStretch(1);
            columns->addLayout(stack);
        }
        // Stretch factor 1 on the last column gives it the spare width; otherwise a trailing
        // stretch keeps all columns packed to the left.
        if (layout.lastColumnStretches)
            columns->setStretch(static_cast<int>(layout.columns.size()) - 1, 1);
        else
            columns->addStretch(1);
    }
}
