// The least a frame of the app must do, done the plainest way: every frame reads the sixteen
// slot values from a hash map; once a second (every 60th frame) it adds each slot's earning to a
// balance. With --resolved the slots are found once and read through pointers.
//   floor_plain_loop FRAMES [--resolved]
// Prints the balance, so that nothing is optimised away. Under callgrind,
// --toggle-collect='floor_frame*' counts the instructions of the frames alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Looked up by string_view, as the app's store is: no key is copied.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

struct Floor {
  std::unordered_map<std::string, float, KeyHash, std::equal_to<>> prefs;
  const float* slots[16] = {};
  float balance = 0;
};

constexpr float earn_of(float code) {
  return code == 1.1f ? 0.00001f : code == 1.2f ? 0.00002f : code == 1.3f ? 0.00003f : code == 1.4f ? 0.00004f : 0;
}

}  // namespace

// Not inlined, so that a profiler can count a frame on its own.
__attribute__((noinline)) void floor_frame_by_key(Floor& f, long frame) {
  static const char* const keys[16] = {"zan1", "zan2",  "zan3",  "zan4",  "zan5",  "zan6",  "zan7",  "zan8",
                                       "zan9", "zan10", "zan11", "zan12", "zan13", "zan14", "zan15", "zan16"};
  float values[16];
  for (int k = 0; k < 16; ++k) values[k] = f.prefs.find(std::string_view(keys[k]))->second;
  if (frame % 60 == 59)
    for (float v : values) f.balance += earn_of(v);
}

__attribute__((noinline)) void floor_frame_resolved(Floor& f, long frame) {
  float values[16];
  for (int k = 0; k < 16; ++k) values[k] = *f.slots[k];
  if (frame % 60 == 59)
    for (float v : values) f.balance += earn_of(v);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: floor_plain_loop FRAMES [--resolved]\n");
    return 2;
  }
  const long frames = std::atol(argv[1]);
  const bool resolved = argc > 2 && std::strcmp(argv[2], "--resolved") == 0;
  Floor f;
  const float codes[4] = {1.1f, 1.2f, 1.3f, 1.4f};
  for (int k = 0; k < 16; ++k) f.prefs["zan" + std::to_string(k + 1)] = codes[k % 4];
  for (int k = 0; k < 16; ++k) f.slots[k] = &f.prefs.at("zan" + std::to_string(k + 1));
  for (long i = 0; i < frames; ++i) {
    if (resolved) {
      floor_frame_resolved(f, i);
    } else {
      floor_frame_by_key(f, i);
    }
  }
  std::printf("%.5f\n", static_cast<double>(f.balance));
  return 0;
}
