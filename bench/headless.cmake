# The headless runner's frame loop: 100,000 frames of the probe screen, in process.
if(TARGET qzt_runner_probe)
  qzt_bench(headless_runner_bench headless_runner_bench.cpp)
  target_link_libraries(headless_runner_bench PRIVATE qzt_runner_probe)
endif()
