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

# Writes Debian's free VST2-compatible headers (fst-dev) into DIR/pluginterfaces/vst2.x
# with the host opcodes that fst leaves unnumbered given their VST 2.4 numbers: fst
# numbers what it does not know 100000 plus its line, and a host hears nothing of an
# opcode it does not know. Further edits come as pairs of text to find and text to put.
function(wobble_fst_headers dir)
    set(source /usr/include/pluginterfaces/vst2.x)
    set(target ${dir}/pluginterfaces/vst2.x)
    set(edits
        "FST_HOST_OPCODE_UNKNOWN(IOChanged)" "FST_HOST_OPCODE(IOChanged, 13)"
        "FST_HOST_OPCODE_UNKNOWN(UpdateDisplay)" "FST_HOST_OPCODE(UpdateDisplay, 42)"
        ${ARGN})

    file(READ ${source}/fst.h text)
    while(edits)
        list(POP_FRONT edits from to)
        string(FIND "${text}" "${from}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${source}/fst.h holds no \"${from}\" any more: check the edits of wobble_fst_headers")
        endif()
        string(REPLACE "${from}" "${to}" text "${text}")
    endwhile()

    # Rewritten only when the text changes, so that a new configure rebuilds nothing.
    file(WRITE ${target}/fst.h.new "${text}")
    file(COPY_FILE ${target}/fst.h.new ${target}/fst.h ONLY_IF_DIFFERENT)
    file(REMOVE ${target}/fst.h.new)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/fst.h)
    configure_file(${source}/aeffect.h ${target}/aeffect.h COPYONLY)
    configure_file(${source}/aeffectx.h ${target}/aeffectx.h COPYONLY)
endfunction()
