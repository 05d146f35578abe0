# qzt-partners facing peers that misbehave: a new client's wait with 64 slow TLS peers, the
# server's memory after a header flood, the notices file after a flood of large posts.
qzt_bench(partners_bench ${CMAKE_CURRENT_LIST_DIR}/partners_bench.cpp)
target_link_libraries(partners_bench PRIVATE qzt_curl_http qzt_partner_process)
