# Shared helpers for the project's targets.

# Collects the .cpp files of the plug-in's own source folders.
function(wobble_collect_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        list(APPEND files ${found})
    endforeach()
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# Fails a CTest test whose output shows a JUCE assertion or leak (jassert only logs on Linux).
function(wobble_fail_on_juce_warnings)
    set_tests_properties(${ARGN} PROPERTIES
        FAIL_REGULAR_EXPRESSION "JUCE Assertion failure|Leaked objects detected")
endfunction()

# Compiles a target's own sources with hidden symbols: what goes into a plug-in binary
# is reached through the format's entry points only.
function(wobble_hide_symbols)
    set_target_properties(${ARGN} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Links a plug-in binary so that its dynamic symbol table holds the given entry points
# and nothing else. Hidden visibility alone leaves the instantiations of the standard
# library's templates exported, and another plug-in in the host's process that defines
# the same names would interpose them (or be interposed).
function(wobble_export_only target)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
    list(JOIN ARGN "; " names)
    file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global: ${names};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
