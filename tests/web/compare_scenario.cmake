# Runs one scenario script through the native runner and through the WebAssembly runner under
# Node, each against its own fresh partner when the script asks for one, and fails unless both
# give the same exit status and the same standard output, byte for byte (ctest -P helper).
#   -DNATIVE=<qzt-miner> -DNODE=<node> -DWASM=<qzt-miner.js> -DSCRIPT=<file> -DWORK=<a scratch folder>
#   -DPARTNERS=<qzt-partners>
# A script that sets no start time or seed runs with the same fixed ones in both. The one difference allowed: the milliseconds a refused connection took ("after 0 ms"), which
# vary from run to run in either build.
cmake_minimum_required(VERSION 3.25)
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
include("${source}/tests/scenario_header.cmake")

function(run_one label runner out_status out_text)
  set(work "${WORK}/${label}")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  qzt_scenario_header("${SCRIPT}" "${work}" "${source}" args partners with_partners expected)
  # A script without a start time or a seed would print the time of day or a random draw, which
  # two runs never share.
  if(NOT "--now" IN_LIST args)
    list(APPEND args --now 2026-12-23T14:07:00)
  endif()
  if(NOT "--seed" IN_LIST args)
    list(APPEND args --seed 1)
  endif()
  set(command ${runner} --headless --script "${SCRIPT}" ${args})
  if(with_partners)
    set(command "${source}/tests/with-partners" "${PARTNERS}" ${partners} -- ${command})
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY "${work}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE err)
  string(REGEX REPLACE " after [0-9]+ ms" " after N ms" text "${text}")
  set(${out_status} "${status}" PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
  file(WRITE "${work}/stdout" "${text}")
  file(WRITE "${work}/stderr" "${err}")
endfunction()

run_one(native "${NATIVE}" native_status native_out)
run_one(wasm "${NODE};--no-experimental-fetch;${WASM}" wasm_status wasm_out)
if(NOT native_status STREQUAL wasm_status OR NOT native_out STREQUAL wasm_out)
  execute_process(COMMAND diff -u "${WORK}/native/stdout" "${WORK}/wasm/stdout" OUTPUT_VARIABLE difference)
  file(READ "${WORK}/wasm/stderr" wasm_err)
  message(FATAL_ERROR "native exit ${native_status}, wasm exit ${wasm_status}\n${difference}\n--- wasm stderr\n${wasm_err}")
endif()
string(LENGTH "${native_out}" bytes)
message(STATUS "same output (${bytes} bytes) and exit status ${native_status}")
