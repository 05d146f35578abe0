// The least the app's network start must cost: libcurl's multi interface fetching the main
// screen's five documents over HTTPS, verified against a CA file, then staying up as long as
// asked with the connections open, so that its memory can be read beside the app's.
//   floor_bare_curl BASE CA_FILE [LINGER_SECONDS]
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
size_t keep(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: floor_bare_curl BASE CA_FILE [LINGER_SECONDS]\n");
    return 2;
  }
  const std::string base = argv[1];
  const double linger = argc > 3 ? std::atof(argv[3]) : 0;
  const char* paths[] = {"/vantorminer/supply.txt", "/vantorminer/info.txt", "/vantorminer/rules.txt",
                         "/vantorminer/privacy/privacy.txt", "/vantorminer/terms/terms.txt"};
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURLM* multi = curl_multi_init();
  CURL* easy[5];
  size_t bytes = 0;
  std::string urls[5];
  for (int i = 0; i < 5; ++i) {
    urls[i] = base + paths[i];
    easy[i] = curl_easy_init();
    curl_easy_setopt(easy[i], CURLOPT_URL, urls[i].c_str());
    curl_easy_setopt(easy[i], CURLOPT_CAINFO, argv[2]);
    curl_easy_setopt(easy[i], CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy[i], CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(easy[i], CURLOPT_WRITEDATA, &bytes);
    curl_multi_add_handle(multi, easy[i]);
  }
  int running = 1;
  while (running > 0) {
    curl_multi_perform(multi, &running);
    if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  int failed = 0, left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi, &left))
    if (m->msg == CURLMSG_DONE && m->data.result != CURLE_OK) ++failed;
  std::this_thread::sleep_for(std::chrono::duration<double>(linger));
  std::printf("%zu bytes, %d failed\n", bytes, failed);
  for (CURL* e : easy) {
    curl_multi_remove_handle(multi, e);
    curl_easy_cleanup(e);
  }
  curl_multi_cleanup(multi);
  curl_global_cleanup();
  return failed == 0 ? 0 : 1;
}
