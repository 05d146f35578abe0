#pragma once
// The preference store: typed values by key, visible at once, made persistent by save().
//
// A key holds one value of one kind. Reading it as another kind gives that kind's default
// (0, 0.0f, ""), exactly as reading a key that holds nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/error_or.h"
#include "platform/log.h"

namespace platform {

using PrefValue = std::variant<std::int32_t, float, std::string>;

enum class SaveResult { Saved, Failed };

// A key resolved once by PrefStore::resolve, for reads and writes that find their value without
// hashing the key. It stays valid for the life of the store that gave it, and only for that store.
class PrefKey {
 public:
  PrefKey() = default;
  bool resolved() const { return index_ != kUnresolved; }
  friend bool operator==(PrefKey, PrefKey) = default;

 private:
  friend class PrefStore;
  static constexpr std::uint32_t kUnresolved = UINT32_MAX;
  explicit PrefKey(std::uint32_t index) : index_(index) {}
  std::uint32_t index_ = kUnresolved;
};

// The store: its values live in memory, where the app reads and writes them dozens of times a
// frame (every slot, every label's key): by a string key it is a hash map looked up by
// string_view, and a resolved key goes straight to the map's entry (entries of an unordered_map
// stay where they are while it grows). save() hands the values changed since the last save to
// write_changes, which a durable store overrides to write them its own way (a file, a
// database); here, in memory, there is nowhere to write and a save always succeeds. A failed
// write keeps the values as changed, so the next save writes them again, and is logged in one
// line. A store whose writes complete later (the browser's) replaces save() and uses the same
// bookkeeping.
class PrefStore {
 public:
  PrefStore() : PrefStore("in memory") {}
  virtual ~PrefStore() = default;
  // Resolved keys point into the store's own map.
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  std::int32_t get_int(std::string_view key) const;
  float get_float(std::string_view key) const;
  std::string get_string(std::string_view key) const;
  void set_int(std::string_view key, std::int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);
  // Makes every value persistent, all or nothing. A failure keeps every value in memory, so the
  // next save writes them again.
  virtual SaveResult save();

  // The value a key holds now, if any (for the scenario runner's expectations and tools).
  const PrefValue* find(std::string_view key) const;
  // The value that the last successful save made persistent, if any.
  const PrefValue* find_saved(std::string_view key) const;
  // Grows whenever a key comes to hold a value it did not hold (a value where there was none,
  // another kind, other bits, another text); a set of the value already there leaves it. A
  // reader that saw this revision before knows that every value is as it was then.
  std::uint64_t revision() const { return revision_; }
  // Forgets everything set since the last save, as a killed process would.
  void discard_unsaved();
  // Where failed saves are reported, one line each; none by default.
  void set_log(Log* log) { log_ = log; }

  // The same typed access through a resolved key: what is read and written is the same value
  // the string key reaches, at once, both ways.
  PrefKey resolve(std::string_view key);
  std::int32_t get_int(PrefKey key) const;
  float get_float(PrefKey key) const;
  // get_float of every key into `values` (as long as `keys`), in one call: for the slots that
  // several components read every frame.
  void get_floats(std::span<const PrefKey> keys, std::span<float> values) const;
  // The text a key holds ("" for none or another kind), without a copy; valid until the next set
  // of any key.
  std::string_view get_text(PrefKey key) const;
  void set_int(PrefKey key, std::int32_t value);
  void set_float(PrefKey key, float value);
  void set_string(PrefKey key, std::string_view value);

 protected:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  using Map = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;
  using Keys = std::set<std::string, std::less<>>;
  // `name` stands for the store in the log line of a failed save (its file's path).
  explicit PrefStore(std::string name) : name_(std::move(name)) {}
  // Writes the values of every key in `changed` (a store may write all of its values); the
  // error says what went wrong in a few words.
  virtual ErrorOr<void> write_changes(const Keys& changed);
  // The values as read when the store was opened are what was saved.
  void mark_all_saved() { saved_ = values_; }
  // "preference store NAME: save failed, N changed values kept for the next save: WHY".
  void log_failed_save(std::string_view why) const;

  // values_ may be filled directly only while no key is resolved (when the store is opened).
  Map values_;
  // Keys set since the last successful save; cleared only by one.
  Keys dirty_;
  Map saved_;

 private:
  struct Resolved {
    std::string key;
    // The map's entry, or null while the key holds nothing: then it is looked for again at
    // each access, so that a value set by its string key is found.
    mutable PrefValue* value = nullptr;
  };
  PrefValue* entry(PrefKey key) const;
  void write(std::string_view key, PrefValue value);
  void write_resolved(PrefKey key, PrefValue value);
  // Stores `value` in the map's entry `slot`, counting a revision when it differs from what is there.
  void store(PrefValue& slot, PrefValue&& value);
  void store(PrefValue& slot, std::string_view text);
  // After every set, with the key set (to a new value or the one it held).
  void changed(std::string_view key);
  // Replaces every value at once; resolved keys then reach the new values.
  void replace_values(const Map& values);
  std::vector<Resolved> resolved_;
  std::uint64_t revision_ = 0;
  // The last get_floats, given again while no value has changed since: the main screen, the
  // miner summary and the shop read the same sixteen slots every frame.
  struct FloatsRead {
    std::vector<PrefKey> keys;
    std::vector<float> values;
    std::uint64_t revision = 0;
    bool valid = false;
  };
  mutable FloatsRead last_floats_;
  std::string name_;
  Log* log_ = nullptr;
};

// The store of tests and headless runs: in memory, with the faults a test sets and the count of
// its saves. A restart of the app builds a new runtime on the same MemoryPrefStore after
// discard_unsaved().
class MemoryPrefStore final : public PrefStore {
 public:
  SaveResult save() override;
  // Makes the next saves fail, as a full disk would.
  void set_failing(bool failing) { failing_ = failing; }
  int save_count() const { return saves_; }

 private:
  bool failing_ = false;
  int saves_ = 0;
};

}  // namespace platform
