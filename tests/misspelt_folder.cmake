# Run with cmake -P from the source folder: the top list with one folder misspelt must stop before anything is added.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/DuzozarFolders.cmake)
duzozar_add_folders(src/platform src/platfrom src/modbus)
message("the folder list was accepted")
