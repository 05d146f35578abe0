# The durable store: save latency and fsyncs per save.
if(TARGET qzt_sqlite_store)
  qzt_bench(store_bench ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp)
  target_link_libraries(store_bench PRIVATE qzt_sqlite_store SQLite::SQLite3)
endif()
