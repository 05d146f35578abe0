/*
 * Tracks which preferences changed since the last successful save, so that a save can name just
 * those keys to write_changes and does nothing when there are none.
 */
#include "platform/durable_prefs.h"

namespace platform {

SaveResult DurablePrefStore::save() {
  if (dirty_.empty()) return SaveResult::Saved;
  if (auto written = write_changes(dirty_); !written) {
    log_failed_save(written.error().message);
    return SaveResult::Failed;
  }
  // Runs only after a successful write, and before the clear that empties the list of keys. Each
  // dirty key must have an entry in values_.
  for (const std::string& key : dirty_) saved_.insert_or_assign(key, values_.at(key));
  dirty_.clear();
  return SaveResult::Saved;
}

const PrefValue* DurablePrefStore::find_saved(std::string_view key) const {
  auto it = saved_.find(key);
  return it == saved_.end() ? nullptr : &it->second;
}

void DurablePrefStore::log_failed_save(std::string_view why) const {
  if (log_ == nullptr) return;
  log_->write("preference store " + name_ + ": save failed, " + std::to_string(dirty_.size()) +
              " changed values kept for the next save: " + std::string(why));
}

// Looking first avoids building a string for a key already in the set.
void DurablePrefStore::changed(std::string_view key) {
  // Sets come every frame; most keys are dirty already.
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

}  // namespace platform
