# The main screen's per-frame work with every slot occupied.
qzt_bench(mining_bench ${CMAKE_CURRENT_LIST_DIR}/mining_bench.cpp)
target_link_libraries(mining_bench PRIVATE qzt_mining)
