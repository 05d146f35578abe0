# Code that runs once at the start or seldom (reading the screen files, the command line, the
# settings and the scenario script; the store; the network client and its thread) is built for
# size in the optimised builds, so a run reads fewer pages of it in: the code of a headless run
# that is resident shrinks by about half. The frame's code (the runtime and the app's
# components) keeps the build type's optimisation. The web build is built for size whole.
function(qzt_optimise_for_size target)
  if(EMSCRIPTEN)
    return()
  endif()
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Os>)
endfunction()
