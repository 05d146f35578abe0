// The browser store on a page of its own, for the IndexedDB tests (browser/store.test.js): the
// page loads the database as the app's page does, and these calls set, save and read values.

#include <emscripten/emscripten.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/indexeddb_store.h"

namespace {

class Lines final : public platform::LogSink {
 public:
  void write(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

struct Probe {
  platform::Log log;
  std::shared_ptr<Lines> lines = std::make_shared<Lines>();
  std::unique_ptr<platform::web::IndexedDbStore> store;
};

Probe* probe = nullptr;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void probe_open() {
  probe = new Probe();
  probe->log.add_sink(probe->lines);
  probe->store = platform::web::IndexedDbStore::from_loaded();
  probe->store->set_log(&probe->log);
}

EMSCRIPTEN_KEEPALIVE void probe_set_int(const char* key, std::int32_t value) { probe->store->set_int(key, value); }

EMSCRIPTEN_KEEPALIVE void probe_set_float_bits(const char* key, std::uint32_t bits) {
  probe->store->set_float(key, std::bit_cast<float>(bits));
}

EMSCRIPTEN_KEEPALIVE void probe_set_text(const char* key, const char* bytes, std::size_t size) {
  probe->store->set_string(key, std::string_view(bytes, size));
}

EMSCRIPTEN_KEEPALIVE int probe_save() { return probe->store->save() == platform::SaveResult::Saved ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void probe_poll() { probe->store->poll(); }

EMSCRIPTEN_KEEPALIVE int probe_in_flight() { return static_cast<int>(probe->store->saves_in_flight()); }

// -1 when the key holds nothing, else 0 int, 1 float, 2 text.
EMSCRIPTEN_KEEPALIVE int probe_kind(const char* key) {
  const platform::PrefValue* v = probe->store->find(key);
  return v == nullptr ? -1 : static_cast<int>(v->index());
}

// The int, or the float's bits.
EMSCRIPTEN_KEEPALIVE std::uint32_t probe_number(const char* key) {
  const platform::PrefValue* v = probe->store->find(key);
  if (const auto* i = std::get_if<std::int32_t>(v)) return static_cast<std::uint32_t>(*i);
  if (const auto* f = std::get_if<float>(v)) return std::bit_cast<std::uint32_t>(*f);
  return 0;
}

// The text's bytes, from malloc, after a uint32 with their count.
EMSCRIPTEN_KEEPALIVE void* probe_text(const char* key) {
  const std::string text = probe->store->get_string(key);
  auto* out = static_cast<char*>(std::malloc(4 + text.size()));
  const auto size = static_cast<std::uint32_t>(text.size());
  std::memcpy(out, &size, 4);
  std::memcpy(out + 4, text.data(), text.size());
  return out;
}

EMSCRIPTEN_KEEPALIVE int probe_log_count() { return static_cast<int>(probe->lines->lines.size()); }

}  // extern "C"
