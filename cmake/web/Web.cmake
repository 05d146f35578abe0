# The WebAssembly build (the `web` preset, emscripten's toolchain). The runtime, the app, the screen
# loader and the headless runner are the native sources as they stand; only the services differ
# (src/platform/web) and the front ends (src/shell/web). Every adaptation to emscripten's C++
# library is in include/qzt_web_compat.h beside this file, forced into each source here, so the
# native build never sees it.
#
# Backends the native build uses (SQLite, libcurl, ICU, SDL) have no emscripten build in Debian,
# and emscripten's ports download at build time: none is used.

set(QZT_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
add_compile_definitions(QZT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Header-only libraries from Debian, seen through a folder of their own so that the rest of
# /usr/include (glibc's headers) never mixes with emscripten's.
set(qzt_web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${qzt_web_headers})
foreach(dir nlohmann toml++)
  if(NOT EXISTS ${qzt_web_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${qzt_web_headers}/${dir} SYMBOLIC)
  endif()
endforeach()

# Exceptions are on (emscripten aborts at a throw without them, and the runtime catches what an
# operation throws), as WebAssembly's own: emscripten's older kind in JavaScript sends every call
# that may throw through a JavaScript trampoline, which made the app start 30 % slower and its
# code a third larger. Browsers since 2021-22 and Node 17 on run them. clang 14 finds the coroutine names in std::experimental and says so on every use.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine
                    "SHELL:-include ${QZT_WEB_DIR}/include/qzt_web_compat.h")
add_link_options(-fwasm-exceptions)
# Optimised across files at the link: 9 % fewer functions for V8 to compile at their first call
# and 12 KiB less of `.wasm` to fetch as gzip, on a slow phone's network and processor.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-flto>)
add_link_options($<$<NOT:$<CONFIG:Debug>>:-flto>)
include_directories(BEFORE SYSTEM ${QZT_WEB_DIR}/include)
include_directories(SYSTEM ${qzt_web_headers})

# The sources of a folder, without its tests and the files listed.
function(qzt_web_sources out folder)
  file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(FILTER found EXCLUDE REGEX "_test\\.cpp$")
  foreach(skip IN LISTS ARGN)
    list(REMOVE_ITEM found ${PROJECT_SOURCE_DIR}/src/${folder}/${skip})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The runtime with the browser's culture (Intl) in place of ICU's.
qzt_web_sources(platform_core platform)
qzt_web_sources(platform_text platform/text icu_symbols.cpp)
add_library(qzt_platform ${platform_core} ${platform_text} ${PROJECT_SOURCE_DIR}/src/platform/web/intl_culture.cpp)
qzt_target(qzt_platform)
target_link_options(qzt_platform PUBLIC "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/platform/web/intl_culture.js")

add_library(qzt_net_codec ${PROJECT_SOURCE_DIR}/src/platform/net/form_encoding.cpp
                          ${PROJECT_SOURCE_DIR}/src/platform/net/utf8.cpp)
qzt_target(qzt_net_codec)
target_link_libraries(qzt_net_codec PUBLIC qzt_platform)

qzt_web_sources(purchasing platform/purchasing)
add_library(qzt_purchasing ${purchasing})
qzt_target(qzt_purchasing)
target_link_libraries(qzt_purchasing PUBLIC qzt_platform)

# The browser's services: the store on IndexedDB (and a file in Node), HTTP on fetch (and on
# Node's https in a helper process).
# intl_culture.cpp is the runtime's (qzt_platform above), not a service.
qzt_web_sources(web_services platform/web intl_culture.cpp)
add_library(qzt_web_services ${web_services})
qzt_target(qzt_web_services)
target_link_libraries(qzt_web_services PUBLIC qzt_platform PRIVATE qzt_net_codec)
target_link_options(qzt_web_services PUBLIC
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/platform/web/web_http.js"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/platform/web/indexeddb_store.js")

# The app and its screen: every folder of src/ but the runtime's and the shell's, so a new
# folder of the app comes along by itself.
set(app_sources "")
file(GLOB app_folders LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*)
foreach(folder IN LISTS app_folders)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder} AND NOT folder MATCHES "^(platform|shell)$")
    qzt_web_sources(found ${folder})
    list(APPEND app_sources ${found})
  endif()
endforeach()
add_library(qzt_app ${app_sources})
qzt_target(qzt_app)
target_link_libraries(qzt_app PUBLIC qzt_platform qzt_purchasing)

# The shell without the native front ends and backends.
# `expect match` takes the JavaScript engine's regular expressions: RE2 has no WebAssembly build.
qzt_web_sources(shell_sources shell main.cpp run_beside.cpp app_services.cpp shutdown_signals.cpp text_pattern_re2.cpp)
add_library(qzt_shell ${shell_sources} ${PROJECT_SOURCE_DIR}/src/shell/web/text_pattern_js.cpp)
target_link_options(qzt_shell PUBLIC "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/shell/web/text_pattern.js")
qzt_target(qzt_shell)
target_link_libraries(qzt_shell PUBLIC qzt_app)
target_compile_definitions(qzt_shell PRIVATE QZT_VERSION="${PROJECT_VERSION}")

# The layout pass and look that the desktop window draws from, for the page.
qzt_web_sources(layout_sources shell/layout)
add_library(qzt_layout ${layout_sources})
qzt_target(qzt_layout)
target_link_libraries(qzt_layout PUBLIC qzt_platform)

# Node: the real file system (NODERAWFS), memory that grows with the documents, and the helper
# that runs HTTP requests beside the file.
set(qzt_node_link -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/shell/web/node_environment.js")

# The page folder that qzt-partners serves at /.
set(qzt_web_out ${CMAKE_BINARY_DIR}/web)
add_subdirectory(${PROJECT_SOURCE_DIR}/src/shell/web ${CMAKE_BINARY_DIR}/shell-web)
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/web ${CMAKE_BINARY_DIR}/tests-web)
