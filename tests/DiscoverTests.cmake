# Run after a split test's executable is built: asks QtTest for its test
# functions (-functions) and writes one CTest test per function, so that a
# function declared in any layout is found.
#   -D EXE=<test executable> -D NAME=<test name> -D OUT=<file to write>
#   -D ENVIRONMENT=<list, "|" for ";"> -D TIMEOUT=<seconds>
execute_process(
  # Listing is not a test run: a sanitizer build must not fail it on leaks.
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          "${EXE}" -functions
  OUTPUT_VARIABLE listed
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} -functions failed (${status}): ${listed}")
endif()
string(REPLACE "|" ";" ENVIRONMENT "${ENVIRONMENT}")
string(REPLACE "\n" ";" lines "${listed}")
set(content "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line MATCHES "^([A-Za-z0-9_]+)\\(\\)$")
    set(case "${CMAKE_MATCH_1}")
    string(APPEND content "add_test([=[${NAME}.${case}]=] [=[${EXE}]=] [=[${case}]=])\n")
    string(APPEND content "set_tests_properties([=[${NAME}.${case}]=] PROPERTIES ENVIRONMENT [=[${ENVIRONMENT}]=] TIMEOUT ${TIMEOUT})\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${EXE} -functions listed no test function")
endif()
file(WRITE "${OUT}" "${content}")
