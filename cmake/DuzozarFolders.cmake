# duzozar_add_folders(<folders...>): adds each folder of the calling directory. A folder that is not there (misspelt,
# or moved without its entry) stops the configuration before any folder is added, instead of leaving its libraries
# and tests out unnoticed.
function(duzozar_add_folders)
    foreach(folder IN LISTS ARGN)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            message(FATAL_ERROR "The folder ${folder} named in ${CMAKE_CURRENT_LIST_FILE} has no CMakeLists.txt")
        endif()
    endforeach()
    foreach(folder IN LISTS ARGN)
        add_subdirectory(${folder})
    endforeach()
endfunction()
