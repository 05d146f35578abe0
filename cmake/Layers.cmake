# Every folder of src/ is a layer. Its headers are reachable only through its own include root
# in the build tree, build/include/<layer>/<layer> -> src/<layer>, which a target gets from the
# layer it sits in and from the libraries it links. An include that crosses the layers the wrong
# way therefore does not compile; the `layering` test names it (tools/check-layering.cmake).
set(QZT_LAYER_ROOT ${CMAKE_BINARY_DIR}/include)
file(GLOB qzt_layers LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*)
foreach(layer IN LISTS qzt_layers)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${layer})
    file(MAKE_DIRECTORY ${QZT_LAYER_ROOT}/${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${QZT_LAYER_ROOT}/${layer}/${layer} SYMBOLIC)
  endif()
endforeach()

# The layer a target's folder belongs to, or "" for a target outside src/.
function(qzt_layer_of target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${dir})
  if(rel MATCHES "^\\.\\." OR rel STREQUAL "")
    set(${out} "" PARENT_SCOPE)
  else()
    string(REGEX REPLACE "/.*" "" layer ${rel})
    set(${out} ${layer} PARENT_SCOPE)
  endif()
endfunction()

# Gives `target` the include root of its own layer; `scope` is PUBLIC, or INTERFACE for a
# header-only library.
function(qzt_layer_includes target scope)
  qzt_layer_of(${target} layer)
  if(layer)
    target_include_directories(${target} ${scope} ${QZT_LAYER_ROOT}/${layer})
  endif()
endfunction()
