// The key-value preference store: a persistent map from text keys to an int, a float or a text,
// kept in one file of the data folder. Every write reaches the disk before it returns (a new file
// is written beside the old one and renamed over it), so a kill never leaves a broken store.
// Writes that belong together (the first start's defaults, a level change) go inside a Batch:
// they reach the disk together, in one save, when the outermost batch ends; a kill before then
// keeps none of them.
// A store file that cannot be read at all (broken, larger than kMaxFileBytes, no regular file)
// is set aside (kept, never deleted), one line is
// logged, and the store starts empty. One entry that cannot be read (a float beyond the float
// range, an int beyond 32 bits, an unknown type) costs only that entry: it is logged, a copy of
// the file as it was is kept beside it, and the other entries load. The store never writes a
// value that its reader would refuse.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class PrefStore {
 public:
  using Value = std::variant<int32_t, float, std::string>;
  // The largest store file read: a store holds a few hundred bytes, so anything near this is
  // not one (a file of zeros, a link to a device) and is set aside unread, like a broken one.
  static constexpr size_t kMaxFileBytes = 4u << 20;
  // Makes the time stamp of a set-aside file's name.
  using StampFn = std::function<std::string()>;

  // `filePath` "" keeps the store in memory only.
  explicit PrefStore(std::string filePath, StampFn stamp = {});

  // Reads give the type's default (0, 0.0, "") when the key is absent or holds another type.
  int32_t GetInt(const std::string& key) const;
  float GetFloat(const std::string& key) const;
  std::string GetString(const std::string& key) const;
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  std::vector<std::string> Keys() const;

  // Each write replaces the key's value and saves the store. A value of another type than the
  // one the key holds is kept in a copy of the file set aside before it is replaced. Returns
  // false when the value could not be saved (the save-failure handler is told, or without one a
  // line is logged, once for a run of failed saves; the value then lives in memory for this run
  // only). A text that is not valid UTF-8 and a float that is not finite are refused and change
  // nothing.
  bool SetInt(const std::string& key, int32_t value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& key);
  // Removes every key.
  bool ClearAll();

  // While a batch lives, writes change the values at once and the save waits for the end of the
  // outermost batch (nothing is saved when nothing changed). Batches nest.
  class Batch {
   public:
    explicit Batch(PrefStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch() {
      if (--store_.batchDepth_ == 0 && store_.batchDirty_) {
        store_.batchDirty_ = false;
        store_.Save();
      }
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PrefStore& store_;
  };
  // How many times the store was written to its file (for benchmarks and tests).
  int saves() const { return saves_; }

  // Told (with the reason) of every save that fails.
  void SetSaveFailureHandler(std::function<void(const std::string&)> f) { onSaveFailure_ = std::move(f); }

  const std::string& filePath() const { return path_; }
  // Where an unreadable store file, or a copy of one with unreadable entries, was set aside at
  // load ("" when none was).
  const std::string& setAsidePath() const { return setAside_; }

  // The file's text for a map of values, and back. Parse throws when the file as a whole cannot
  // be read (not JSON, not a store, another version); an entry it cannot read is left out and,
  // when `skipped` is given, described there ("key: why").
  static std::string Serialize(const std::map<std::string, Value>& values);
  // The same into `out`, reusing its storage.
  static void SerializeInto(const std::map<std::string, Value>& values, std::string& out);
  static std::map<std::string, Value> Parse(const std::string& text, std::vector<std::string>* skipped = nullptr);

 private:
  void Load();
  bool Put(const std::string& key, Value v);
  // Saves now, or at the end of the batch that is open.
  bool SaveOrDefer();
  bool Save();

  std::string path_;
  std::string tmpPath_, folder_;  // where a save writes first, and the folder it flushes
  std::string text_;              // the last save's text: its storage is reused
  StampFn stamp_;
  std::map<std::string, Value> values_;
  std::string setAside_;
  std::function<void(const std::string&)> onSaveFailure_;
  int batchDepth_ = 0;
  bool batchDirty_ = false;
  bool unsaved_ = false;  // the last save failed: the file is behind the values
  int saves_ = 0;
};

}  // namespace eng
