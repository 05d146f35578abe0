#pragma once
// The preference store: typed values by key, visible at once, made persistent by save().
//
// A key holds one value of one kind. Reading it as another kind gives that kind's default
// (0, 0.0f, ""), exactly as reading a key that holds nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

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
  friend class MapPrefStore;
  static constexpr std::uint32_t kUnresolved = UINT32_MAX;
  explicit PrefKey(std::uint32_t index) : index_(index) {}
  std::uint32_t index_ = kUnresolved;
};

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual std::int32_t get_int(std::string_view key) const = 0;
  virtual float get_float(std::string_view key) const = 0;
  virtual std::string get_string(std::string_view key) const = 0;
  virtual void set_int(std::string_view key, std::int32_t value) = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  // Writes every value to persistent storage, all or nothing. A failure keeps every value in
  // memory, so the next save writes them again.
  virtual SaveResult save() = 0;
  // The value a key holds now, if any (for the scenario runner's expectations and tools).
  virtual const PrefValue* find(std::string_view key) const = 0;

  // The same typed access through a resolved key: what is read and written is the same value
  // the string key reaches, at once, both ways.
  virtual PrefKey resolve(std::string_view key) = 0;
  virtual std::int32_t get_int(PrefKey key) const = 0;
  virtual float get_float(PrefKey key) const = 0;
  // get_float of every key into `values` (as long as `keys`), in one call: for the slots that
  // several components read every frame.
  virtual void get_floats(std::span<const PrefKey> keys, std::span<float> values) const = 0;
  // The text a key holds ("" for none or another kind), without a copy; valid until the next set
  // of any key.
  virtual std::string_view get_text(PrefKey key) const = 0;
  virtual void set_int(PrefKey key, std::int32_t value) = 0;
  virtual void set_float(PrefKey key, float value) = 0;
  virtual void set_string(PrefKey key, std::string_view value) = 0;
  // The value that the last successful save made persistent, if any.
  virtual const PrefValue* find_saved(std::string_view key) const = 0;
  // Grows whenever a key comes to hold a value it did not hold (a value where there was none,
  // another kind, other bits, another text); a set of the value already there leaves it. A
  // reader that saw this revision before knows that every value is as it was then.
  virtual std::uint64_t revision() const = 0;
};

// Values live in a map in memory; the store itself implements the typed access on top of it.
// Components read it dozens of times a frame (every slot, every label's key): by a string key it
// is a hash map looked up by string_view, and a resolved key goes straight to the map's entry
// (entries of an unordered_map stay where they are while it grows).
class MapPrefStore : public PrefStore {
 public:
  using PrefStore::get_float;
  using PrefStore::get_int;
  using PrefStore::set_float;
  using PrefStore::set_int;
  using PrefStore::set_string;
  std::int32_t get_int(std::string_view key) const override;
  float get_float(std::string_view key) const override;
  std::string get_string(std::string_view key) const override;
  void set_int(std::string_view key, std::int32_t value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;
  const PrefValue* find(std::string_view key) const override;

  PrefKey resolve(std::string_view key) override;
  std::int32_t get_int(PrefKey key) const override;
  float get_float(PrefKey key) const override;
  void get_floats(std::span<const PrefKey> keys, std::span<float> values) const override;
  std::string_view get_text(PrefKey key) const override;
  void set_int(PrefKey key, std::int32_t value) override;
  void set_float(PrefKey key, float value) override;
  void set_string(PrefKey key, std::string_view value) override;
  std::uint64_t revision() const override { return revision_; }

 protected:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  using Map = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;
  // Called after every set with the key that changed (or was set to the value it held).
  virtual void changed(std::string_view) {}
  // Replaces every value at once; resolved keys then reach the new values. values_ may be
  // filled directly only while no key is resolved (when the store is opened).
  void replace_values(const Map& values);
  Map values_;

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
};

// The store of tests and headless runs: save() copies the values aside, and a restart of the
// app builds a new runtime on the same MemoryPrefStore after discard_unsaved().
class MemoryPrefStore final : public MapPrefStore {
 public:
  SaveResult save() override;
  const PrefValue* find_saved(std::string_view key) const override;
  // Forgets everything set since the last save, as a killed process would.
  void discard_unsaved() { replace_values(saved_); }
  // Makes the next saves fail, as a full disk would.
  void set_failing(bool failing) { failing_ = failing; }
  int save_count() const { return saves_; }

 private:
  Map saved_;
  bool failing_ = false;
  int saves_ = 0;
};

}  // namespace platform
