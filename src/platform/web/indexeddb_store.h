#pragma once
// The preference store of the browser: the page loads the app's IndexedDB database whole before
// the app starts (prefs_db.js, which also refuses a database that is not ours and a second tab),
// and each save() is one read-write transaction with strict durability holding the values that
// changed since the last save. A closed or killed tab leaves the last completed save or the one
// in flight, never a mix.
//
// IndexedDB answers later, so save() hands the values over and returns Saved; the outcome comes
// back between frames (poll()). A failed save is logged as on the desktop and its values are
// written again by the next save. find_saved() gives what the saves handed over hold.
//
// When the browser closed the database under the app (its data cleared or evicted) the page
// opens it again, possibly empty: the next save then writes every value the store holds, and
// poll() makes that save at once.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/prefs.h"

namespace platform::web {

class IndexedDbStore final : public PrefStore {
 public:
  // The values the page loaded (empty before the first save of a new database).
  static std::unique_ptr<IndexedDbStore> from_loaded();

  SaveResult save() override;
  // Logs the saves that failed since the last call and marks their values for the next save;
  // saves every value once the database was opened again.
  void poll();
  // Saves handed over whose outcome has not come back.
  std::size_t saves_in_flight() const { return in_flight_.size(); }

 private:
  IndexedDbStore() : PrefStore("indexeddb") {}
  // Stages the changed values for the save that save() then hands over.
  ErrorOr<void> write_changes(const Keys& changed) override;
  // Takes in the outcomes that came back and a reopening of the database; true after one.
  bool settle();
  // Nothing is saved any more: every value is changed.
  void mark_all_unsaved();

  std::map<std::int32_t, std::vector<std::string>> in_flight_;  // save number -> its keys
  int reopens_seen_ = 0;
};

}  // namespace platform::web
