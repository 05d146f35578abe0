# What the WebAssembly build (the `web` preset, emscripten's toolchain) sets for every folder. The
# runtime, the app, the screen loader and the headless runner are the native sources as they
# stand; each folder's CMakeLists.txt chooses the services (src/platform/web) and front ends
# (src/shell/web) with if(EMSCRIPTEN). Every adaptation to emscripten's C++ library is in
# include/qzt_web_compat.h beside this file, forced into each source here, so the native build
# never sees it.
#
# Backends the native build uses (SQLite, libcurl, ICU, SDL, RE2) have no emscripten build in
# Debian, and emscripten's ports download at build time: none is used.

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
# The folders name JSON's target as natively; its headers are on every include path here.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)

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

# Node: the real file system (NODERAWFS), memory that grows with the documents, and the helper
# that runs HTTP requests beside the file. These programs are the tests' and nobody downloads
# them: linked at -O1, without the size passes the page's own link runs (a third of each link).
set(qzt_node_link -O1 -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/shell/web/node_environment.js")

# The page folder that qzt-partners serves at /.
set(qzt_web_out ${CMAKE_BINARY_DIR}/web)

# Unit tests under Node: Debian's googletest sources built for WebAssembly.
set(qzt_gtest_root /usr/src/googletest/googletest)
add_library(qzt_web_gtest STATIC EXCLUDE_FROM_ALL ${qzt_gtest_root}/src/gtest-all.cc ${qzt_gtest_root}/src/gtest_main.cc)
target_include_directories(qzt_web_gtest SYSTEM PUBLIC ${qzt_gtest_root}/include PRIVATE ${qzt_gtest_root})
target_compile_options(qzt_web_gtest PRIVATE -w)
set(qzt_gmock_root /usr/src/googletest/googlemock)
add_library(qzt_web_gmock STATIC EXCLUDE_FROM_ALL ${qzt_gmock_root}/src/gmock-all.cc)
target_include_directories(qzt_web_gmock SYSTEM PUBLIC ${qzt_gmock_root}/include PRIVATE ${qzt_gmock_root})
target_link_libraries(qzt_web_gmock PUBLIC qzt_web_gtest)
target_compile_options(qzt_web_gmock PRIVATE -w)
