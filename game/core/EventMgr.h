// The game's broadcast channel: string-keyed events and their listeners, filed under the name of
// the caller that subscribed.
//
// Two kinds of listener: a screen's (`AddListener`, filed under the screen's name) hears a
// broadcast only while a screen of that name is open, which the screen manager answers through
// the filter it installs (`SetScreenFilter`; without one no screen is open); a standing listener
// (`AddStandingListener`, the missions, the summary's opener) hears every broadcast. Listeners
// every bus starts with are added by installers the game registers once at start-up
// (`AddInstaller`); each bus runs them when it is made.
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
  // True while a screen of that name is open.
  using ScreenFilter = std::function<bool(std::string_view screen)>;
  using Installer = void (*)(EventMgr&);
  static EventMgr& Instance();
  // Adds an installer that every bus made from now on runs when it is made; an installer added
  // before is not added twice.
  static void AddInstaller(Installer installer);

  // Appends a screen's `listener` under (key, screen name). False, and nothing changes, for an
  // empty listener.
  bool AddListener(std::string_view key, std::string_view caller, callFunc listener);
  // Appends a listener that hears every broadcast of `key`, whatever is open; filed under
  // `caller` like a screen's. False for an empty listener.
  bool AddStandingListener(std::string_view key, std::string_view caller, callFunc listener);
  void SetScreenFilter(ScreenFilter filter) { _screenOpen = std::move(filter); }
  // Runs, caller by caller, the standing listeners and, when the caller is an open screen, the
  // screen's listeners under `key`, each caller's in the order added. False when nobody ever
  // subscribed to `key`.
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
    bool standing = false;
    bool removed = false;
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  using CallerMap = std::map<std::string, List, std::less<>>;
  bool Add(std::string_view key, std::string_view caller, callFunc listener, bool standing);
  void Compact();
  static std::vector<Installer>& Installers();

  static const eng::Params kNoParams;
  std::map<std::string, CallerMap, std::less<>> _listeners;
  ScreenFilter _screenOpen;
  uint64_t _serial = 0;
  int _depth = 0;       // broadcasts running now
  bool _dirty = false;  // entries were marked removed during a broadcast
};

}  // namespace Varnok
