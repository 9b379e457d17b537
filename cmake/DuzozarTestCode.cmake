# The test programs' own code compiles without optimisation in a Release build, the test command's: it is compiled
# far more often than it runs, and generating optimised code for GoogleTest's and Qt Test's macros took a fifth of
# each test source's time. The code under test keeps the build's optimisation, since it lives in the libraries.
# What links a test framework is test code; the precompiled header sets for the tests link them too, so their
# optimisation matches the sources that use them.
function(duzozar_unoptimised_test_code)
    duzozar_targets_in(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
            continue()
        endif()
        duzozar_reached_libraries(${target} reached)
        if("GTest::gtest" IN_LIST reached OR "Qt6::Test" IN_LIST reached)
            target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O0>)
        endif()
    endforeach()
endfunction()
