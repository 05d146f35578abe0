# The app as the benchmarks run it: its own screen, a returning user's store.
add_library(qzt_bench_app STATIC ${CMAKE_CURRENT_LIST_DIR}/bench_app.cpp)
qzt_target(qzt_bench_app)
target_include_directories(qzt_bench_app PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qzt_bench_app PUBLIC qzt_app_session qzt_app_catalogue)

# One frame of every component on the app's own screen, timed frame by frame.
qzt_bench(app_frame_bench ${CMAKE_CURRENT_LIST_DIR}/app_frame_bench.cpp)
target_link_libraries(app_frame_bench PRIVATE qzt_bench_app)
