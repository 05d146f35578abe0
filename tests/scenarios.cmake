# Scenario scripts as CTest tests: every FILE.scenario in a folder becomes one test running
#   RUNNER --headless --script FILE [the options of its "# args:" line]
# that passes when the exit status is the one its "# expect-exit:" line gives (default 0).
function(qzt_add_scenarios prefix runner folder)
  file(GLOB scripts CONFIGURE_DEPENDS ${folder}/*.scenario)
  foreach(script IN LISTS scripts)
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME ${prefix}.${name}
             COMMAND ${CMAKE_COMMAND} -DRUNNER=${runner} -DSCRIPT=${script}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/scenario-work/${prefix}.${name}
                     -DPARTNERS=$<TARGET_FILE:qzt-partners>
                     -P ${PROJECT_SOURCE_DIR}/tests/run_scenario.cmake)
    set_tests_properties(${prefix}.${name} PROPERTIES TIMEOUT 120)
  endforeach()
endfunction()

# The app's scenarios, on the app's screen.
if(TARGET qzt-miner)
  qzt_add_scenarios(scenario $<TARGET_FILE:qzt-miner> ${CMAKE_CURRENT_SOURCE_DIR}/scenarios)
endif()

add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/runner)
