// A second process for the store's tests.
//
//   store_test_child open PATH       tries to open the store; prints "opened" or the refusal
//                                     and exits 0 or 3.
//   store_test_child save-loop PATH  saves one generation of values after another until killed,
//                                     writing "B n" to stdout before the save of generation n and
//                                     "A n" after it.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/store/sqlite_store.h"
#include "platform/store/store_crash_values.h"

namespace {

// Unbuffered, so that the parent has every line written before the kill.
void report(char phase, std::int32_t n) {
  const std::string line = std::string(1, phase) + " " + std::to_string(n) + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(5);
}

int save_loop(platform::store::SqliteStore& store) {
  for (std::int32_t n = store.get_int("counter") + 1;; ++n) {
    platform::store::testing::set_generation(store, n);
    report('B', n);
    if (store.save() != platform::SaveResult::Saved) return 4;
    report('A', n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s open|save-loop PATH\n", argv[0]);
    return 1;
  }
  std::string error;
  auto opened_store = platform::store::SqliteStore::open(argv[2]);
  if (!opened_store) error = opened_store.error().message;
  std::unique_ptr<platform::store::SqliteStore> store = opened_store ? std::move(opened_store).value() : nullptr;
  if (std::strcmp(argv[1], "open") == 0) {
    std::printf("%s\n", store ? "opened" : error.c_str());
    return store ? 0 : 3;
  }
  if (!store) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  return save_loop(*store);
}
