#pragma once
// What every store that keeps its values beyond the process shares: the values as the last
// saves left them, the keys set since, and the one log line of a save that failed. A store
// writes the changed values its own way (write_changes); save() keeps them as changed when
// that fails, so the next save writes them again. A store whose saves complete later replaces
// save() and uses the same bookkeeping.

#include <set>
#include <string>
#include <string_view>

#include "platform/error_or.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace platform {

class DurablePrefStore : public MapPrefStore {
 public:
  SaveResult save() override;
  const PrefValue* find_saved(std::string_view key) const final;
  // Where failed saves are reported, one line each; none by default.
  void set_log(Log* log) { log_ = log; }

 protected:
  using Keys = std::set<std::string, std::less<>>;
  // `name` stands for the store in the log line of a failed save (its file's path).
  explicit DurablePrefStore(std::string name) : name_(std::move(name)) {}
  // Writes the values of every key in `changed` (a store may write all of its values); the
  // error says what went wrong in a few words.
  virtual ErrorOr<void> write_changes(const Keys& changed) = 0;
  // The values as read when the store was opened are what was saved.
  void mark_all_saved() { saved_ = values_; }
  // "preference store NAME: save failed, N changed values kept for the next save: WHY".
  void log_failed_save(std::string_view why) const;

  // Keys set since the last successful save; cleared only by one.
  Keys dirty_;
  Map saved_;

 private:
  void changed(std::string_view key) final;
  std::string name_;
  Log* log_ = nullptr;
};

}  // namespace platform
