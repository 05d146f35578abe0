# The window's text: wrapping a long document, and whole frames with a 4 MiB one on the screen.
if(TARGET qzt_window)
  qzt_bench(window_text_bench ${CMAKE_CURRENT_LIST_DIR}/window_text_bench.cpp)
  target_link_libraries(window_text_bench PRIVATE qzt_window qzt_bench_app)
endif()
