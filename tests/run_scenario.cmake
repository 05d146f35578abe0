# Runs one scenario script and checks its exit status (ctest -P helper).
#   -DRUNNER=<qzt-miner or a test build of it>  -DSCRIPT=<file>  -DWORK=<a scratch folder>
# The script's first lines may say
#   # args: --seed 7 --store @WORK@/prefs.db     extra options; @WORK@ is a fresh scratch folder
#                                                and @SOURCE@ the source tree (here and in partners)
#   # expect-exit: 1                             the exit status expected (default 0)
#   # partners: --relay-body 1                   run against a fresh qzt-partners started with
#                                                these options (tests/with-partners); -DPARTNERS
#                                                names the qzt-partners executable
cmake_minimum_required(VERSION 3.25)  # @WORK@ below is text, not a variable
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
include("${CMAKE_CURRENT_LIST_DIR}/scenario_header.cmake")
qzt_scenario_header("${SCRIPT}" "${WORK}" "${source}" args partners with_partners expected)
set(command "${RUNNER}" --headless --script "${SCRIPT}" ${args})
if(with_partners)
  get_filename_component(here "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
  set(command "${here}/with-partners" "${PARTNERS}" ${partners} -- ${command})
endif()
execute_process(COMMAND ${command}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL expected)
  message(FATAL_ERROR "exit status ${status}, expected ${expected}\n--- stdout\n${out}--- stderr\n${err}")
endif()
message(STATUS "exit status ${status} as expected\n${err}")
