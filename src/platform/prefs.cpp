/*
 * Keeps typed values in a hash map and counts a revision when one of them changes, which lets
 * get_floats repeat its last result. Sets by string key or by resolved key end in changed(), which
 * marks the key dirty even when the value stayed the same. save() passes the dirty keys to
 * write_changes and copies their values into saved_ only after that succeeds; discard_unsaved()
 * goes back to saved_. Resolved keys cache pointers to map entries, so replacing the whole map has
 * to refresh them.
 */
#include "platform/prefs.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <type_traits>
#include <utility>

namespace platform {

namespace {
template <class T, class Map>
T read_as(const Map& values, std::string_view key) {
  auto it = values.find(key);
  if (it == values.end()) return T{};
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return T{};
}
// Bits, not ==: 0.0 and -0.0 read differently, and a NaN is the value it was.
bool same_value(const PrefValue& a, const PrefValue& b) {
  // Past this check both hold the same kind, so std::get<float>(b) below cannot throw.
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}
}  // namespace

void PrefStore::store(PrefValue& slot, PrefValue&& value) {
  if (same_value(slot, value)) return;
  slot = std::move(value);
  ++revision_;
}

void PrefStore::store(PrefValue& slot, std::string_view text) {
  // A text over a text reuses its buffer.
  if (auto* s = std::get_if<std::string>(&slot)) {
    if (*s == text) return;
    s->assign(text.data(), text.size());
    ++revision_;
    return;
  }
  store(slot, PrefValue(std::string(text)));
}

// Overwrites in place when the key is there, so a set of a known key builds no string.
void PrefStore::write(std::string_view key, PrefValue value) {
  if (auto it = values_.find(key); it != values_.end()) {
    store(it->second, std::move(value));
  } else {
    values_.emplace(std::string(key), std::move(value));
    // A key's first value counts even if it equals the default: 0.0f set on a missing key reads as
    // before, but find() now returns an entry.
    ++revision_;
  }
  changed(key);
}

std::int32_t PrefStore::get_int(std::string_view key) const { return read_as<std::int32_t>(values_, key); }
float PrefStore::get_float(std::string_view key) const { return read_as<float>(values_, key); }
std::string PrefStore::get_string(std::string_view key) const { return read_as<std::string>(values_, key); }

void PrefStore::set_int(std::string_view key, std::int32_t value) { write(key, value); }
void PrefStore::set_float(std::string_view key, float value) { write(key, value); }
void PrefStore::set_string(std::string_view key, std::string_view value) { write(key, std::string(value)); }

const PrefValue* PrefStore::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// --- resolved keys ------------------------------------------------------------------------------

PrefKey PrefStore::resolve(std::string_view key) {
  // Resolving is rare (once per key and component), so a scan of the few resolved keys will do.
  for (std::size_t i = 0; i < resolved_.size(); ++i)
    if (resolved_[i].key == key) return PrefKey(static_cast<std::uint32_t>(i));
  auto it = values_.find(key);
  // The PrefKey is the position in resolved_, so elements must not be removed or reordered.
  resolved_.push_back({std::string(key), it == values_.end() ? nullptr : &it->second});
  return PrefKey(static_cast<std::uint32_t>(resolved_.size() - 1));
}

PrefValue* PrefStore::entry(PrefKey key) const {
  // A key of no store, or of another store with more keys, is a programmer's mistake.
  assert(key.index_ < resolved_.size());
  const Resolved& r = resolved_[key.index_];
  if (r.value == nullptr) {
    // The const_cast lets the setters write through the pointer this const lookup returns. Once
    // found, the pointer is kept, and later accesses skip the hash.
    auto it = const_cast<Map&>(values_).find(r.key);
    if (it != values_.end()) r.value = &it->second;
  }
  return r.value;
}

void PrefStore::replace_values(const Map& values) {
  // Assigning the map may destroy or reuse its nodes, so every cached pointer is looked up again
  // below. The revision grows even if the values are equal, which costs get_floats one fresh read
  // at most.
  values_ = values;
  ++revision_;
  for (Resolved& r : resolved_) {
    auto it = values_.find(r.key);
    r.value = it == values_.end() ? nullptr : &it->second;
  }
}

std::int32_t PrefStore::get_int(PrefKey key) const {
  const PrefValue* v = entry(key);
  const auto* i = v == nullptr ? nullptr : std::get_if<std::int32_t>(v);
  return i == nullptr ? 0 : *i;
}
float PrefStore::get_float(PrefKey key) const {
  const PrefValue* v = entry(key);
  const auto* f = v == nullptr ? nullptr : std::get_if<float>(v);
  return f == nullptr ? 0.0f : *f;
}
void PrefStore::get_floats(std::span<const PrefKey> keys, std::span<float> values) const {
  assert(keys.size() == values.size());
  FloatsRead& last = last_floats_;
  // The same revision means that every value is the one read then.
  // Keys are plain indices, compared as bytes: the loop of == costs more than the reads it saves.
  static_assert(std::is_trivially_copyable_v<PrefKey> && sizeof(PrefKey) == sizeof(std::uint32_t));
  // The sizes are compared before the bytes, so memcmp stays within both arrays. Order matters:
  // the same keys reversed are read afresh. A key that held nothing needs no special case, as its
  // first value raises the revision.
  if (last.valid && last.revision == revision_ && last.keys.size() == keys.size() &&
      std::memcmp(last.keys.data(), keys.data(), keys.size_bytes()) == 0) {
    std::memcpy(values.data(), last.values.data(), values.size_bytes());
    return;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const PrefValue* v = entry(keys[i]);
    const auto* f = v == nullptr ? nullptr : std::get_if<float>(v);
    values[i] = f == nullptr ? 0.0f : *f;
  }
  // This const method writes its cache, as entry() writes its pointer, so reads from several
  // threads need a lock around them.
  last.keys.assign(keys.begin(), keys.end());
  last.values.assign(values.begin(), values.end());
  last.revision = revision_;
  last.valid = true;
}
std::string_view PrefStore::get_text(PrefKey key) const {
  const PrefValue* v = entry(key);
  const auto* s = v == nullptr ? nullptr : std::get_if<std::string>(v);
  return s == nullptr ? std::string_view() : std::string_view(*s);
}

void PrefStore::write_resolved(PrefKey key, PrefValue value) {
  Resolved& r = resolved_[key.index_];
  if (PrefValue* v = entry(key)) {
    store(*v, std::move(value));
  } else {
    // entry() has just found nothing under this key, so emplace does insert. The pointer can be
    // kept because growing an unordered_map does not move its elements.
    r.value = &values_.emplace(r.key, std::move(value)).first->second;
    ++revision_;
  }
  changed(r.key);
}

void PrefStore::set_int(PrefKey key, std::int32_t value) { write_resolved(key, value); }
// std::get_if returns null for a null pointer as well as for another kind, so both cases fall
// through to write_resolved.
void PrefStore::set_float(PrefKey key, float value) {
  // The main screen stores the balance back every frame, mostly unchanged: no variant is built.
  if (auto* f = std::get_if<float>(entry(key))) {
    // The same bit comparison as in same_value, so both float paths count alike: -0.0f over 0.0f
    // raises the revision, the same NaN again does not.
    if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(value)) {
      *f = value;
      ++revision_;
    }
    changed(resolved_[key.index_].key);
    return;
  }
  write_resolved(key, value);
}
void PrefStore::set_string(PrefKey key, std::string_view value) {
  // The string is built up front only for a key that holds nothing; a text already there is
  // overwritten in its own buffer.
  if (PrefValue* v = entry(key)) {
    store(*v, value);
    changed(resolved_[key.index_].key);
    return;
  }
  write_resolved(key, std::string(value));
}

// --- saving -----------------------------------------------------------------------------------------

void PrefStore::changed(std::string_view key) {
  // Sets come every frame; most keys are dirty already.
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

ErrorOr<void> PrefStore::write_changes(const Keys&) { return {}; }

SaveResult PrefStore::save() {
  if (dirty_.empty()) return SaveResult::Saved;
  if (auto written = write_changes(dirty_); !written) {
    log_failed_save(written.error().message);
    return SaveResult::Failed;
  }
  // at() finds each key because changed() runs only after the value is in the map. dirty_ is
  // cleared after this loop, which still walks it.
  for (const std::string& key : dirty_) saved_.insert_or_assign(key, values_.at(key));
  dirty_.clear();
  return SaveResult::Saved;
}

const PrefValue* PrefStore::find_saved(std::string_view key) const {
  auto it = saved_.find(key);
  return it == saved_.end() ? nullptr : &it->second;
}

void PrefStore::discard_unsaved() {
  replace_values(saved_);
  // A key first set after the last save is gone from values_ now; left in dirty_, it would make
  // at() throw in the next save.
  dirty_.clear();
}

void PrefStore::log_failed_save(std::string_view why) const {
  if (log_ == nullptr) return;
  log_->write("preference store " + name_ + ": save failed, " + std::to_string(dirty_.size()) +
              " changed values kept for the next save: " + std::string(why));
}

SaveResult MemoryPrefStore::save() {
  // Returns before the base save, so the dirty keys stay for the next try, nothing is logged and
  // the call is not counted.
  if (failing_) return SaveResult::Failed;
  const SaveResult result = PrefStore::save();
  ++saves_;
  return result;
}

}  // namespace platform
