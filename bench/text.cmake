# Number texts of typical balances: the main screen writes two of them every frame.
qzt_bench(text_bench ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
target_link_libraries(text_bench PRIVATE qzt_platform)
