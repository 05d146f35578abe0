# Frame durations on the real clock with the real curl client while partners stall, trickle,
# refuse, never finish a TLS handshake or resolve slowly. A tool, not a Google Benchmark: it
# runs frames at 60 fps in real time and prints one row per case.
add_executable(net_frames ${CMAKE_CURRENT_LIST_DIR}/net_frames.cpp)
qzt_target(net_frames)
target_link_libraries(net_frames PRIVATE qzt_bench_app qzt_curl_http qzt_partner_process ${CMAKE_DL_LIBS} Threads::Threads)
