/*
 * Keeps typed values in a sorted map that mirrors one JSON file. The constructor loads the file
 * through Parse(); after that reads are answered from the map alone. A setter checks its input,
 * then Put() changes the map and SaveOrDefer() either writes the whole map at once or marks the
 * open batch dirty. Memory changes before the disk does, so unsaved_ remembers that the file is
 * behind, and a later write tries again.
 */
#include "engine/platform/PrefStore.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/core/Utf8.h"

namespace eng {

namespace {
// Parse() demands exactly this format and version, so changing either constant makes Load() set
// existing files aside and start empty.
constexpr const char* kFormat = "fernlock-prefs";
constexpr int kVersion = 1;

bool ValidUtf8(const std::string& s) { return IsValidUtf8(s); }
}  // namespace

PrefStore::PrefStore(std::string filePath, StampFn stamp) : path_(std::move(filePath)), stamp_(std::move(stamp)) {
  if (!path_.empty()) {
    tmpPath_ = path_ + ".tmp";
    // The folder is cut from the path: "a/b/prefs" gives "a/b", "/prefs" gives "/", and a bare
    // "prefs" gives ".".
    size_t slash = path_.find_last_of('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : path_.substr(0, slash));
  }
  // Comes last because Load() needs path_, and stamp_ to name a file it sets aside.
  Load();
}

namespace {
void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += ch;  // UTF-8 passes as it is: the store only takes valid UTF-8
    }
  }
  out += '"';
}
}  // namespace

// Written by hand into a kept buffer, so that a save allocates nothing once the buffer has its
// size; the same JSON a general writer would make, and read back by one.
void PrefStore::SerializeInto(const std::map<std::string, Value>& values, std::string& out) {
  out.clear();
  out += "{\n \"format\": \"";
  out += kFormat;
  out += "\",\n \"values\": {";
  bool first = true;
  for (const auto& [key, v] : values) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    AppendQuoted(out, key);
    out += ": {\n   ";
    char num[48];
    if (auto* i = std::get_if<int32_t>(&v)) {
      std::snprintf(num, sizeof num, "%d", static_cast<int>(*i));
      out += "\"int\": ";
      out += num;
    } else if (auto* f = std::get_if<float>(&v)) {
      // Nine significant digits give the float back exactly; a point keeps it a real number.
      int n = std::snprintf(num, sizeof num, "%.9g", static_cast<double>(*f));
      out += "\"float\": ";
      out += num;
      // 3.0f prints as "3" and gets ".0" added, while 0.5 and 1e+10 already show that they are
      // real numbers.
      if (std::string_view(num, static_cast<size_t>(n)).find_first_of(".e") == std::string_view::npos) out += ".0";
    } else {
      out += "\"text\": ";
      AppendQuoted(out, std::get<std::string>(v));
    }
    out += "\n  }";
  }
  // When no entry was written the brace closes on the same line, giving "values": {}.
  out += first ? "},\n \"version\": " : "\n },\n \"version\": ";
  char ver[16];
  std::snprintf(ver, sizeof ver, "%d", kVersion);
  out += ver;
  out += "\n}\n";
}

std::string PrefStore::Serialize(const std::map<std::string, Value>& values) {
  std::string out;
  SerializeInto(values, out);
  return out;
}

std::map<std::string, PrefStore::Value> PrefStore::Parse(const std::string& text, std::vector<std::string>* skipped) {
  auto root = nlohmann::json::parse(text);  // throws on broken or truncated text
  // A failure up to the entry loop throws and costs the whole file; inside the loop a bad entry is
  // only skipped.
  if (!root.is_object() || root.value("format", "") != kFormat)
    throw std::runtime_error("not a preference store");
  if (!root.contains("version") || !root["version"].is_number_integer() || root["version"].get<int>() != kVersion)
    throw std::runtime_error("unknown preference store version");
  const auto& entries = root.at("values");
  if (!entries.is_object()) throw std::runtime_error("the values are not an object");
  std::map<std::string, Value> out;
  auto skip = [&](const std::string& key, const char* why) {
    if (skipped) skipped->push_back(key + ": " + why);
  };
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    const std::string& key = it.key();
    const auto& e = it.value();
    // Exactly one member is allowed, so {"int": 1, "text": "a"} is skipped rather than one type
    // being picked.
    if (!e.is_object() || e.size() != 1) {
      skip(key, "not a typed entry");
    } else if (auto i = e.find("int"); i != e.end()) {
      if (!i->is_number_integer()) {
        skip(key, "the int is not a whole number");
      } else if (i->is_number_unsigned() ? i->get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                                        : (i->get<int64_t>() < INT32_MIN || i->get<int64_t>() > INT32_MAX)) {
        skip(key, "the int is beyond 32 bits");
      } else {
        out[key] = static_cast<int32_t>(i->get<int64_t>());
      }
    } else if (auto f = e.find("float"); f != e.end()) {
      // Asking the parser for a double from a non-number would throw and lose every entry, so the
      // type is tested first.
      double d = f->is_number() ? f->get<double>() : 0.0;
      if (!f->is_number())
        skip(key, "the float is not a number");
      else if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        skip(key, "the float is beyond the float range");
      else
        out[key] = static_cast<float>(d);
    } else if (auto t = e.find("text"); t != e.end()) {
      if (!t->is_string())
        skip(key, "the text is not a string");
      else
        out[key] = t->get<std::string>();
    } else {
      skip(key, "unknown type");
    }
  }
  return out;
}

void PrefStore::Load() {
  if (path_.empty() || !FileExists(path_)) return;
  std::string text;
  std::string problem;
  // A non-empty problem is the sign of failure from here on; the prefix makes sure of that even
  // when the reader gives no reason.
  if (!ReadSmallFile(path_, kMaxFileBytes, text, &problem)) problem = "it cannot be read: " + problem;
  if (problem.empty()) {
    try {
      std::vector<std::string> skipped;
      values_ = Parse(text, &skipped);
      if (skipped.empty()) return;
      // The readable entries stay; the file as it was is kept for the ones left out.
      setAside_ = CopyAside(path_, stamp_ ? stamp_() : "unknown");
      for (const auto& why : skipped)
        Log("preference store ", path_, ": entry ", why, "; left out",
            setAside_.empty() ? std::string(" (no copy could be kept)") : ", the file as it was kept as " + setAside_);
      return;
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  values_.clear();
  // Here the file is moved, not copied, so that the first save cannot replace the only copy of it.
  setAside_ = MoveAside(path_, stamp_ ? stamp_() : "unknown");
  if (setAside_.empty())
    Log("preference store ", path_, " is unreadable (", problem, ") and could not be set aside; starting with defaults");
  else
    Log("preference store ", path_, " is unreadable (", problem, "); kept as ", setAside_, ", starting with defaults");
}

// Inside a batch, true means only that the save is queued. The batch's end drops the result of
// Save(), so a failure then shows only through the handler or the log.
bool PrefStore::SaveOrDefer() {
  if (batchDepth_ > 0) {
    batchDirty_ = true;
    return true;
  }
  return Save();
}

bool PrefStore::Save() {
  if (path_.empty()) return true;
  ++saves_;
  std::string error;
  SerializeInto(values_, text_);
  // Read before the next line overwrites it. If two saves fail, one succeeds and another fails,
  // the first and the last are reported and the second stays silent.
  const bool failedBefore = unsaved_;
  unsaved_ = !WriteFileDurably(path_, tmpPath_, folder_, text_, &error);
  if (!unsaved_) return true;
  // Told once for a run of failed saves (a full disk stays full): to the handler when there is
  // one, which says it for the whole game, else in the log.
  if (failedBefore) return false;
  if (onSaveFailure_)
    onSaveFailure_("the preference store " + path_ + " cannot be written (" + error + ")");
  else
    Log("preference store not saved: ", error);
  return false;
}

bool PrefStore::Put(const std::string& key, Value v) {
  auto it = values_.find(key);
  // The copy has to be made before SaveOrDefer() can write over the file. index() tells the types
  // apart, so float 5 over int 5 counts as a change of type.
  if (it != values_.end() && it->second.index() != v.index() && !path_.empty() && FileExists(path_)) {
    // Another type than the key held: a value this game did not write. Keep it before it goes.
    std::string kept = CopyAside(path_, stamp_ ? stamp_() : "unknown");
    Log("preference ", key, " held another type; replaced", kept.empty() ? std::string() : ", the old value kept in " + kept);
  }
  // The same value again needs no save, unless the last save failed and the file is behind.
  if (it != values_.end() && it->second == v && !unsaved_) return true;
  values_[key] = std::move(v);
  return SaveOrDefer();
}

int32_t PrefStore::GetInt(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  // Nothing is converted between types: a key holding the text "7" or the float 7 reads as 0 here.
  auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : 0;
}

float PrefStore::GetFloat(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0.0f;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : 0.0f;
}

std::string PrefStore::GetString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return "";
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : "";
}

std::vector<std::string> PrefStore::Keys() const {
  std::vector<std::string> keys;
  for (auto& kv : values_) keys.push_back(kv.first);
  return keys;
}

bool PrefStore::SetInt(const std::string& key, int32_t value) {
  // The JSON parser rejects invalid UTF-8, so one such key in the file would make the whole store
  // unreadable at the next load.
  if (!ValidUtf8(key)) {
    Log("preference key refused: not UTF-8");
    return false;
  }
  return Put(key, value);
}

bool PrefStore::SetFloat(const std::string& key, float value) {
  // An infinity or NaN would be written as a bare word that is not JSON, and Parse() would then
  // refuse the whole file.
  if (!ValidUtf8(key) || !std::isfinite(value)) {
    Log("preference ", key, " refused: ", std::isfinite(value) ? "the key is not UTF-8" : "not a finite number");
    return false;
  }
  return Put(key, value);
}

bool PrefStore::SetString(const std::string& key, const std::string& value) {
  if (!ValidUtf8(key) || !ValidUtf8(value)) {
    Log("preference refused: the key or the text is not UTF-8");
    return false;
  }
  return Put(key, value);
}

bool PrefStore::DeleteKey(const std::string& key) {
  // Deleting an absent key changes nothing, so it succeeds without a save.
  if (!values_.erase(key)) return true;
  return SaveOrDefer();
}

// The file stays and is rewritten with no values; inside a batch that waits for the batch's end.
bool PrefStore::ClearAll() {
  values_.clear();
  return SaveOrDefer();
}

}  // namespace eng
