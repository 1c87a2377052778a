cmake_minimum_required(VERSION 3.22)

# cmake -DNM=<nm> -DBINARY=<shared object> -DEXPECTED=<name,name,...> -P CheckExports.cmake
#
# A plug-in binary's dynamic symbol table defines its format's entry points and nothing
# else: whatever else it exported, another plug-in in the same host process could
# interpose, or take the place of, and a host's checks would fail.

string(REPLACE "," ";" EXPECTED "${EXPECTED}")

execute_process(COMMAND ${NM} -D --defined-only ${BINARY}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${BINARY}: ${errors}")
endif()

# Lines read "<address> <type> <name>", versioned names with "@..." after the name.
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(defined "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^@ ]+)")
        list(APPEND defined "${CMAKE_MATCH_1}")
    elseif(NOT line STREQUAL "")
        message(FATAL_ERROR "unexpected line from ${NM}: ${line}")
    endif()
endforeach()

set(extra ${defined})
list(REMOVE_ITEM extra ${EXPECTED})
set(missing ${EXPECTED})
list(REMOVE_ITEM missing ${defined})
list(LENGTH defined count)

if(extra OR missing)
    list(JOIN extra "\n  " extra_text)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "${BINARY} exports ${count} symbols.\nNot entry points:\n  ${extra_text}\nEntry points missing:\n  ${missing_text}")
endif()

message(STATUS "${BINARY} exports exactly: ${defined}")
