#include "platform/prefs.h"

namespace platform {

namespace {
template <class T, class Map>
T read_as(const Map& values, std::string_view key) {
  auto it = values.find(key);
  if (it == values.end()) return T{};
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return T{};
}
// Overwrites in place when the key is there, so a set of a known key builds no string.
template <class Map>
void write(Map& values, std::string_view key, PrefValue value) {
  if (auto it = values.find(key); it != values.end()) {
    it->second = std::move(value);
  } else {
    values.emplace(std::string(key), std::move(value));
  }
}
}  // namespace

std::int32_t MapPrefStore::get_int(std::string_view key) const { return read_as<std::int32_t>(values_, key); }
float MapPrefStore::get_float(std::string_view key) const { return read_as<float>(values_, key); }
std::string MapPrefStore::get_string(std::string_view key) const { return read_as<std::string>(values_, key); }

void MapPrefStore::set_int(std::string_view key, std::int32_t value) {
  write(values_, key, value);
  changed(key);
}
void MapPrefStore::set_float(std::string_view key, float value) {
  write(values_, key, value);
  changed(key);
}
void MapPrefStore::set_string(std::string_view key, std::string_view value) {
  write(values_, key, std::string(value));
  changed(key);
}

const PrefValue* MapPrefStore::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

SaveResult MemoryPrefStore::save() {
  if (failing_) return SaveResult::Failed;
  saved_ = values_;
  ++saves_;
  return SaveResult::Saved;
}

const PrefValue* MemoryPrefStore::find_saved(std::string_view key) const {
  auto it = saved_.find(key);
  return it == saved_.end() ? nullptr : &it->second;
}

}  // namespace platform
