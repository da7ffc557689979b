// The game's access to the preference store: every call goes straight to the store, which saves
// each write before it returns. Keys are texts; the fixed ones are the names of prefName members.
//
// Keys, types and defaults (a key that is absent reads as its type's default):
//   curLevel      text   ""   the current level as decimal text ("1" is stored on first read)
//   bgmVolume     float  0.0  music and sound: 1.0 off, anything else on (stored as switch + 1)
//   effectVolume  float  0.0  reserved
//   vibrate       float  0.0  vibration: 1.0 off, anything else on (stored as switch + 1)
//   loginTime     int    0    local-midnight stamp of the last day check
//   crossDay      int    0    days counted by day rollovers; 0 until the first one
//   accumulateDay int    0    login days counted
//   drawTimes     int    0    lucky-wheel spins left today
//   fragment1     int    0    fragments collected
//   country       text   ""   the player's flag as an SQL literal, "'flag (218)'" stored on first read
//   verifyID      int    0    real-name check: 0 none yet, 1 adult or passed, 2 minor
//   "dressState" + slot + id, "vedioState" + slot + id   int 0   outfit unlocks and videos watched
#pragma once
#include <string>

#include "game/core/Consts.h"

namespace eng {
class PrefStore;
}

namespace Varnok {

enum class PrefType { Int, Float, Text };

class SimpleStorage {
 public:
  static SimpleStorage& Instance();

  void SetString(const std::string& key, const std::string& value);
  std::string GetString(const std::string& key);
  void SetFloat(const std::string& key, float value);
  float GetFloat(const std::string& key);
  void SetInt(const std::string& key, int value);
  int GetInt(const std::string& key);
  void ClearAll();

  // The same, keyed by a prefName member (its name is the key).
  void SetString(prefName key, const std::string& value) { SetString(std::string(ToString(key)), value); }
  std::string GetString(prefName key) { return GetString(std::string(ToString(key))); }
  void SetFloat(prefName key, float value) { SetFloat(std::string(ToString(key)), value); }
  float GetFloat(prefName key) { return GetFloat(std::string(ToString(key))); }
  void SetInt(prefName key, int value) { SetInt(std::string(ToString(key)), value); }
  int GetInt(prefName key) { return GetInt(std::string(ToString(key))); }

  // The type each prefName key is kept as.
  static PrefType TypeOf(prefName key);

 private:
  eng::PrefStore& store();
};

}  // namespace Varnok
