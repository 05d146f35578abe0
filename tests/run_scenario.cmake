# Runs one scenario script and checks its exit status (ctest -P helper).
#   -DRUNNER=<qzt-miner or a test build of it>  -DSCRIPT=<file>  -DWORK=<a scratch folder>
# The script's first lines may say
#   # args: --seed 7 --store @WORK@/prefs.db     extra options; @WORK@ is a fresh scratch folder
#   # expect-exit: 1                             the exit status expected (default 0)
cmake_minimum_required(VERSION 3.25)  # @WORK@ below is text, not a variable
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(STRINGS "${SCRIPT}" head LIMIT_COUNT 5)
set(args "")
set(expected 0)
foreach(line IN LISTS head)
  if(line MATCHES "^# args:(.*)$")
    string(STRIP "${CMAKE_MATCH_1}" text)
    string(REPLACE "@WORK@" "${WORK}" text "${text}")
    separate_arguments(args UNIX_COMMAND "${text}")
  elseif(line MATCHES "^# expect-exit: *([0-9]+) *$")
    set(expected "${CMAKE_MATCH_1}")
  endif()
endforeach()
execute_process(COMMAND "${RUNNER}" --headless --script "${SCRIPT}" ${args}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL expected)
  message(FATAL_ERROR "exit status ${status}, expected ${expected}\n--- stdout\n${out}--- stderr\n${err}")
endif()
message(STATUS "exit status ${status} as expected\n${err}")
