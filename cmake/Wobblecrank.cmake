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
