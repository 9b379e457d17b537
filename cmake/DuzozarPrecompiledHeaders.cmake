# Precompiled headers: the Qt, standard-library and test-framework headers that most sources include are compiled
# once per build instead of once per source. There are four sets, each precompiled by a small target of its own and
# reused by every target of its kind, chosen by the libraries the target reaches: GoogleTest, Qt Test (the widget
# tests, whose <QtTest> brings the whole of Qt Core), Qt Widgets or Qt Core. Reuse is sound because every target of
# a set compiles with the set's flags (project_options, and the test code's optimisation, which follows the same
# libraries); a set that does not fit is an error (-Winvalid-pch with -Werror), never a silently slower build. On by
# default with GCC and no compiler launcher: the test command's build. The clang builds (sanitizers and fuzzing,
# scripts/deep-checks.sh) keep compiling every header in every source, and so does a build through ccache, which
# caches nothing compiled against a precompiled header unless its sloppiness allows pch_defines and time_macros, and
# which spares more than the headers when it hits.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(pch_default ON)
else()
    set(pch_default OFF)
endif()
option(DUZOZAR_PCH "Precompile the common Qt, standard-library and test headers (GCC)" ${pch_default})

set(DUZOZAR_PCH_CORE
    <algorithm> <chrono> <cstdint> <functional> <memory> <mutex> <optional> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QRegularExpression> <QString> <QStringList> <QTimer>)
set(DUZOZAR_PCH_WIDGETS ${DUZOZAR_PCH_CORE}
    <QApplication> <QComboBox> <QGridLayout> <QGroupBox> <QLabel> <QLineEdit> <QPushButton> <QRadioButton>
    <QTabWidget> <QVBoxLayout> <QWidget>)

function(duzozar_pch_set name)
    add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PrecompiledHeaders.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE project_options ${ARGN})
endfunction()

# Qt Test defines each program's source and build folders for finding test data, which no test here does; as they
# differ from folder to folder, they would keep one precompiled <QtTest> from serving every widget test.
function(duzozar_drop_test_folders target)
    target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# duzozar_precompile_headers(): gives every library and program of the tree its set. Call it once every folder is in.
function(duzozar_precompile_headers)
    if(NOT DUZOZAR_PCH)
        return()
    endif()
    duzozar_pch_set(pch_core Qt6::Core)
    target_precompile_headers(pch_core PRIVATE ${DUZOZAR_PCH_CORE})
    duzozar_pch_set(pch_widgets Qt6::Widgets)
    target_precompile_headers(pch_widgets PRIVATE ${DUZOZAR_PCH_WIDGETS})
    duzozar_pch_set(pch_qtest Qt6::Test Qt6::Widgets)
    duzozar_drop_test_folders(pch_qtest)
    target_precompile_headers(pch_qtest PRIVATE ${DUZOZAR_PCH_WIDGETS} <QTemporaryDir> <QtTest>)
    duzozar_pch_set(pch_gtest Qt6::Core GTest::gtest GTest::gmock)
    target_precompile_headers(pch_gtest PRIVATE ${DUZOZAR_PCH_CORE} <QTemporaryDir> <gmock/gmock.h> <gtest/gtest.h>)

    duzozar_targets_in(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        duzozar_reached_libraries(${target} reached)
        if("GTest::gtest" IN_LIST reached)
            set(chosen pch_gtest)
        elseif("Qt6::Test" IN_LIST reached)
            set(chosen pch_qtest)
            duzozar_drop_test_folders(${target})
        elseif("Qt6::Widgets" IN_LIST reached)
            set(chosen pch_widgets)
        elseif("Qt6::Core" IN_LIST reached)
            set(chosen pch_core)
        else()
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM ${chosen})
    endforeach()
endfunction()
