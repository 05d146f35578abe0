# The floors: what each measured figure costs when the same work is done the simplest way.
# bench/run-all.sh runs each beside the app and prints the ratio.
add_executable(floor_plain_loop ${CMAKE_CURRENT_LIST_DIR}/floors/plain_loop.cpp)
qzt_target(floor_plain_loop)

add_executable(floor_bare_curl ${CMAKE_CURRENT_LIST_DIR}/floors/bare_curl.cpp)
qzt_target(floor_bare_curl)
target_link_libraries(floor_bare_curl PRIVATE CURL::libcurl)

pkg_check_modules(FLOOR_SDL2 QUIET IMPORTED_TARGET sdl2)
if(TARGET PkgConfig::FLOOR_SDL2)
  add_executable(floor_bare_window ${CMAKE_CURRENT_LIST_DIR}/floors/bare_window.cpp)
  qzt_target(floor_bare_window)
  target_link_libraries(floor_bare_window PRIVATE PkgConfig::FLOOR_SDL2)
endif()
