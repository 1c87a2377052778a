cmake_minimum_required(VERSION 3.22)

# cmake -DSOURCE_DIR=<repository> -P CheckLayering.cmake
#
# The folders build on each other in one direction: util and dsp at the bottom, then carts,
# then the engine, with the editor (ui) and the presets on top. A file may include only
# from its own folder and those below it; the engine knows the editor only where it
# creates it.

set(below_util "util")
set(below_dsp "dsp")
set(below_carts "dsp;carts")
set(below_engine "util;dsp;carts;engine")
set(below_ui "util;dsp;carts;engine;ui;presets")
set(below_presets "util;dsp;carts;engine;ui;presets")
set(ours "util;dsp;carts;engine;ui;presets")

# The one place the engine reaches up: createEditor.
set(allowed_exceptions "engine/WobblecrankAudioProcessor.cpp:ui/WobblecrankAudioProcessorEditor.h")

set(faults "")

foreach(folder util dsp carts engine ui presets)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
            string(REGEX MATCH "^[^/]+" top "${included}")
            if(NOT top IN_LIST ours OR top STREQUAL included)
                continue()
            endif()
            if(top IN_LIST below_${folder} OR "${file}:${included}" IN_LIST allowed_exceptions)
                continue()
            endif()
            string(APPEND faults "\n  ${file} includes ${included}")
        endforeach()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes against the layering:${faults}")
endif()
