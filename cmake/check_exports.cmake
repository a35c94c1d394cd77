# Compares the defined dynamic symbols of LIBRARY with the global names of EXPORTS.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --defined-only --format=just-symbols ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "@[^\n]*" "" symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")
list(FILTER symbols EXCLUDE REGEX "^$")
list(SORT symbols)

file(READ ${EXPORTS} map)
string(REGEX MATCH "global:([^}]*)local:" _ "${map}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${CMAKE_MATCH_1}")
list(SORT names)

if(NOT symbols STREQUAL names)
  message(FATAL_ERROR "exported: ${symbols}\nexpected: ${names}")
endif()
list(LENGTH names count)
message(STATUS "${count} exports as expected")
