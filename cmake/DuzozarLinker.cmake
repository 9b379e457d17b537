# The linker: mold where it is installed (scripts/install-deps.sh installs it), else lld, else the compiler's own.
# The suite links some seventy programs against the same static libraries; GNU ld takes about three times as long
# for each. DUZOZAR_LINKER names one (mold, lld, bfd, gold) or leaves the compiler's choice (default).
include(CheckLinkerFlag)

set(DUZOZAR_LINKER "" CACHE STRING "Linker for every program: mold, lld, bfd, gold or default; empty picks the fastest")
if(DUZOZAR_LINKER STREQUAL "")
    foreach(candidate IN ITEMS mold lld)
        check_linker_flag(CXX -fuse-ld=${candidate} DUZOZAR_LINKER_${candidate}_WORKS)
        if(DUZOZAR_LINKER_${candidate}_WORKS)
            set(linker ${candidate})
            break()
        endif()
    endforeach()
elseif(NOT DUZOZAR_LINKER STREQUAL "default")
    set(linker ${DUZOZAR_LINKER})
endif()
if(linker)
    message(STATUS "Linking with ${linker}")
    target_link_options(project_options INTERFACE -fuse-ld=${linker})
endif()
