// The game's broadcast channel: string-keyed events whose listeners are filed under the name of
// the screen that subscribed. A broadcast reaches a screen's listeners only while a screen of
// that name is open.
//
// Listeners may subscribe and unsubscribe from inside a broadcast: a listener added during a
// broadcast first runs on the next one, one removed during it no longer runs, and none runs
// twice. Broadcasting to existing listeners allocates nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace Varnok {

class EventMgr {
 public:
  using callFunc = std::function<void(const eng::Params&)>;
  static EventMgr& Instance();

  // Appends `listener` under (key, caller). False, and nothing changes, for an empty listener.
  bool AddListener(std::string_view key, std::string_view caller, callFunc listener);
  // Runs the listeners of every open caller under `key`, each caller's in the order added.
  // False when nobody ever subscribed to `key`.
  bool Broadcast(std::string_view key, const eng::Params& param);
  bool Broadcast(std::string_view key) { return Broadcast(key, kNoParams); }
  // Drops the caller's listeners under every key; false when it had none.
  bool RemoveListener(std::string_view caller);
  // Listeners that would still run under (key, caller); for checks and tests.
  size_t ListenerCount(std::string_view key, std::string_view caller) const;

 private:
  struct Entry {
    callFunc fn;
    uint64_t born = 0;  // broadcasts numbered up to this one began before it was added
    bool removed = false;
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  using CallerMap = std::map<std::string, List, std::less<>>;
  void Compact();

  static const eng::Params kNoParams;
  std::map<std::string, CallerMap, std::less<>> _listeners;
  uint64_t _serial = 0;
  int _depth = 0;       // broadcasts running now
  bool _dirty = false;  // entries were marked removed during a broadcast
};

}  // namespace Varnok
