# Per-frame cost of the curl client's poll(), idle and with transfers stalled at a local partner.
qzt_bench(net_bench ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp)
target_link_libraries(net_bench PRIVATE qzt_curl_http qzt_net_codec qzt_partner_process)
