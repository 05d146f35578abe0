# Unity builds (CMAKE_UNITY_BUILD=ON, as the presets but `debug` set it): a target's sources are
# compiled a batch at a time, so the headers they share (the test framework's above all) are
# parsed and their templates compiled once per batch rather than once per file. The `debug`
# preset still compiles every source on its own, which shows a missing include.

# Sources with a file-local helper (anonymous namespace) of the same name as one in another source
# of their target: in one batch the two would clash, so these are compiled on their own. One of
# each pair is enough, whichever batch the other lands in.
set(qzt_unity_alone
  src/platform/store/store_lock.cpp      # os_problem, as in store_examine.cpp
  src/screen/screen_loader.cpp           # in_quotes, as in screen_source.cpp
  src/shell/scenario_script.cpp          # Unusable, as in headless_runner.cpp
  tools/partners/partner_state_test.cpp) # read_file, as in the other partner tests
list(TRANSFORM qzt_unity_alone PREPEND ${PROJECT_SOURCE_DIR}/)

function(qzt_unity_setup target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    if(path IN_LIST qzt_unity_alone)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
