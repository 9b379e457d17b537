# AUTOMOC where it has work. Most targets have no class for moc, yet AUTOMOC would still scan them at every build
# and compile an empty moc source for each; in most others (the Qt Test programs) the sources include their own moc
# output, which leaves that moc source empty too. Compiling an empty source against a precompiled header only loads
# the header, and took a sixth of the whole build, so such a source goes without one. The scan looks where AUTOMOC
# does: the target's sources and the header beside each source. Should it ever miss a class, the link fails on the
# class's missing meta-object, never silently.
set(DUZOZAR_MOC_MACROS "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA")

# duzozar_moc_needs(<target> <headers-var> <sources-var>): whether moc has work in the target's headers (output in
# the moc source), and in its other sources (output included by the sources themselves).
function(duzozar_moc_needs target headers_out sources_out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(in_headers OFF)
    set(in_sources OFF)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
        cmake_path(REPLACE_EXTENSION source LAST_ONLY .h OUTPUT_VARIABLE header)
        foreach(file IN ITEMS ${source} ${header})
            if(NOT EXISTS ${file} OR IS_DIRECTORY ${file})
                continue()
            endif()
            file(STRINGS ${file} uses REGEX "(${DUZOZAR_MOC_MACROS})")
            if(NOT uses)
                continue()
            elseif(file MATCHES "\\.h$")
                set(in_headers ON)
            else()
                set(in_sources ON)
            endif()
        endforeach()
    endforeach()
    set(${headers_out} ${in_headers} PARENT_SCOPE)
    set(${sources_out} ${in_sources} PARENT_SCOPE)
endfunction()

# duzozar_moc_where_needed(): applies the above to every target of the tree. Call it once every folder is in.
function(duzozar_moc_where_needed)
    duzozar_targets_in(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(NOT automoc)
            continue()
        endif()
        duzozar_moc_needs(${target} in_headers in_sources)
        if(NOT in_headers AND NOT in_sources)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
        elseif(NOT in_headers)
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY
                                        ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()
