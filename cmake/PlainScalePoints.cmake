cmake_minimum_required(VERSION 3.22)

# Run after JUCE's LV2 helper has written the bundle: cmake -DTTL=<bundle>/dsp.ttl -P PlainScalePoints.cmake
#
# JUCE writes the scale points of a discrete parameter at normalised values (index / last
# index) while the parameter's range is the plain one (0..28 for a cart select). A host that
# offers the scale points as a menu writes the point's value back as a plain value, and
# would select the wrong choice. Every point of a discrete parameter becomes minimum + index,
# so that value, label, minimum and maximum agree.

if(NOT TTL OR NOT EXISTS "${TTL}")
    message(FATAL_ERROR "PlainScalePoints: no description at '${TTL}'")
endif()

file(READ "${TTL}" text)

# Statements end with " .\n\n"; a parameter with scale points is one such statement.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE " .\n\n" " .\n\n;" statements "${text}")

set(result "")
set(changed 0)

foreach(statement IN LISTS statements)
    if(statement MATCHES "lv2:scalePoint" AND statement MATCHES "lv2:minimum ([-0-9.e+]+)")
        set(minimum "${CMAKE_MATCH_1}")
        if(NOT minimum MATCHES "^-?[0-9]+(\\.0*)?$")
            message(FATAL_ERROR "PlainScalePoints: a discrete parameter with minimum ${minimum}")
        endif()
        string(REGEX REPLACE "\\.0*$" "" minimum "${minimum}")

        set(rewritten "")
        set(index 0)
        set(rest "${statement}")

        while(rest MATCHES "rdf:value [^ \n]+")
            string(FIND "${rest}" "rdf:value " at)
            string(SUBSTRING "${rest}" 0 ${at} before)
            string(SUBSTRING "${rest}" ${at} -1 rest)
            string(REGEX REPLACE "^rdf:value [^ \n]+" "" rest "${rest}")
            math(EXPR value "${minimum} + ${index}")
            string(APPEND rewritten "${before}rdf:value ${value}")
            math(EXPR index "${index} + 1")
            math(EXPR changed "${changed} + 1")
        endwhile()

        string(APPEND result "${rewritten}${rest}")
    else()
        string(APPEND result "${statement}")
    endif()
endforeach()

string(REPLACE "<semicolon>" ";" result "${result}")

if(changed EQUAL 0)
    message(FATAL_ERROR "PlainScalePoints: no scale point found in ${TTL}")
endif()

file(WRITE "${TTL}" "${result}")
