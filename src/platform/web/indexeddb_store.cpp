#include "platform/web/indexeddb_store.h"

#include <bit>
#include <cstdlib>
#include <cstring>

extern "C" {
// indexeddb_store.js. A value crosses as (kind, number, text): kind 0 an int32 in `number`,
// 1 a float's bits in `number`, 2 the bytes of `text`.
int qzt_idb_loaded_count();
// The i-th loaded value, from malloc: four int32 (kind, number, key size, text size), the key's
// bytes, then the text's.
void* qzt_idb_loaded(int index);
void qzt_idb_stage(int kind, const char* key, std::size_t key_size, std::int32_t number, const char* text,
                   std::size_t text_size);
// Writes what was staged in one transaction; gives the save's number.
std::int32_t qzt_idb_commit();
// The next save whose outcome came back, from malloc: three int32 (number, failed, error size),
// then the error's bytes; null when none.
void* qzt_idb_outcome();
// How many times the page opened the database again since the start.
int qzt_idb_reopened();
}

namespace platform::web {

std::unique_ptr<IndexedDbStore> IndexedDbStore::from_loaded() {
  std::unique_ptr<IndexedDbStore> store(new IndexedDbStore());
  const int count = qzt_idb_loaded_count();
  for (int i = 0; i < count; ++i) {
    void* record = qzt_idb_loaded(i);
    std::int32_t head[4];
    std::memcpy(head, record, sizeof head);
    const char* bytes = static_cast<const char*>(record) + sizeof head;
    std::string key(bytes, static_cast<std::size_t>(head[2]));
    PrefValue value;
    if (head[0] == 0) value = head[1];
    else if (head[0] == 1) value = std::bit_cast<float>(head[1]);
    else value = std::string(bytes + head[2], static_cast<std::size_t>(head[3]));
    store->values_.insert_or_assign(std::move(key), std::move(value));
    std::free(record);
  }
  store->mark_all_saved();
  return store;
}

ErrorOr<void> IndexedDbStore::write_changes(const Keys& changed) {
  for (const std::string& key : changed) {
    const PrefValue& value = values_.at(key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      qzt_idb_stage(0, key.data(), key.size(), *i, nullptr, 0);
    } else if (const auto* f = std::get_if<float>(&value)) {
      qzt_idb_stage(1, key.data(), key.size(), std::bit_cast<std::int32_t>(*f), nullptr, 0);
    } else {
      const auto& s = std::get<std::string>(value);
      qzt_idb_stage(2, key.data(), key.size(), 0, s.data(), s.size());
    }
  }
  return {};
}

SaveResult IndexedDbStore::save() {
  // Failures that came back are written again by this save, and a reopened database whole.
  settle();
  // The outcome comes back later (poll()): what is handed over counts as saved until then.
  std::vector<std::string> keys(dirty_.begin(), dirty_.end());
  PrefStore::save();
  if (!keys.empty()) in_flight_.emplace(qzt_idb_commit(), std::move(keys));
  return SaveResult::Saved;
}

void IndexedDbStore::poll() {
  if (settle()) (void)save();
}

void IndexedDbStore::mark_all_unsaved() {
  saved_.clear();
  for (const auto& entry : values_) dirty_.insert(entry.first);
}

bool IndexedDbStore::settle() {
  const int reopens = qzt_idb_reopened();
  const bool reopened = reopens != reopens_seen_;
  reopens_seen_ = reopens;
  if (reopened) mark_all_unsaved();
  // Outcomes come only for commits in flight; with none, the page is not asked (every frame).
  while (!in_flight_.empty()) {
    void* record = qzt_idb_outcome();
    if (record == nullptr) break;
    std::int32_t head[3];
    std::memcpy(head, record, sizeof head);
    const std::string error(static_cast<const char*>(record) + sizeof head, static_cast<std::size_t>(head[2]));
    std::free(record);
    auto it = in_flight_.find(head[0]);
    if (it == in_flight_.end()) continue;
    if (head[1] != 0) {
      // The values now in memory are at least as new as those that failed: write them again.
      for (std::string& key : it->second) dirty_.insert(std::move(key));
      log_failed_save(error);
    }
    in_flight_.erase(it);
  }
  return reopened;
}

}  // namespace platform::web
