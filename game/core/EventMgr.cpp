/*
 * Delivers string-keyed events to listeners held in nested maps, by key and then by caller. A
 * running serial number keeps listeners added during a broadcast out of that broadcast. Removal
 * during a broadcast only marks entries, and the outermost broadcast erases them as it ends, so
 * nested broadcasts can walk the maps undisturbed.
 */
#include "game/core/EventMgr.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Varnok {

const eng::Params EventMgr::kNoParams;

std::vector<EventMgr::Installer>& EventMgr::Installers() {
  // Built on first use, so registration works even from another source's static initialisation.
  static std::vector<Installer> installers;
  return installers;
}

void EventMgr::AddInstaller(Installer installer) {
  auto& list = Installers();
  if (installer && std::find(list.begin(), list.end(), installer) == list.end()) list.push_back(installer);
}

EventMgr& EventMgr::Instance() {
  eng::World& world = eng::World::Current();
  // Asked before Single makes the bus, because afterwards a new bus could not be told from an old
  // one.
  bool fresh = !world.HasSingle<EventMgr>();
  EventMgr& bus = world.Single<EventMgr>();
  if (fresh)
    for (Installer install : Installers()) install(bus);
  return bus;
}

bool EventMgr::AddListener(std::string_view key, std::string_view caller, callFunc listener) {
  return Add(key, caller, std::move(listener), false);
}

bool EventMgr::AddStandingListener(std::string_view key, std::string_view caller, callFunc listener) {
  return Add(key, caller, std::move(listener), true);
}

bool EventMgr::Add(std::string_view key, std::string_view caller, callFunc listener, bool standing) {
  if (!listener) return false;
  auto k = _listeners.find(key);
  if (k == _listeners.end()) k = _listeners.emplace(std::string(key), CallerMap{}).first;
  auto c = k->second.find(caller);
  if (c == k->second.end()) c = k->second.emplace(std::string(caller), List{}).first;
  auto e = std::make_shared<Entry>();
  e->fn = std::move(listener);
  e->born = _serial;
  e->standing = standing;
  c->second.push_back(std::move(e));
  return true;
}

bool EventMgr::Broadcast(std::string_view key, const eng::Params& param) {
  auto k = _listeners.find(key);
  if (k == _listeners.end()) return false;
  // The first broadcast gets serial 1: a listener added earlier has born 0 and runs, while one
  // added during it has born 1, is skipped, and first runs at serial 2.
  const uint64_t serial = ++_serial;
  struct Depth {
    EventMgr& m;
    explicit Depth(EventMgr& mgr) : m(mgr) { ++m._depth; }
    ~Depth() {
      // As a destructor this also runs when a listener throws, so the depth count stays right.
      if (--m._depth == 0 && m._dirty) m.Compact();
    }
  } depth(*this);
  // Nothing is erased from the maps while a broadcast runs, so these iterators stay valid.
  for (auto c = k->second.begin(); c != k->second.end(); ++c) {
    // Asked once per caller, and only when it has a screen's listener to run.
    int open = -1;
    List& list = c->second;
    // Indexed, with the size read afresh each turn, because a listener may append to this very
    // list and move its storage.
    for (size_t i = 0; i < list.size(); ++i) {
      std::shared_ptr<Entry> e = list[i];  // keeps the listener alive while it runs
      if (e->removed || e->born >= serial) continue;
      if (!e->standing) {
        if (open < 0) open = _screenOpen && _screenOpen(c->first) ? 1 : 0;
        if (!open) continue;
      }
      e->fn(param);
    }
  }
  return true;
}

bool EventMgr::RemoveListener(std::string_view caller) {
  bool removed = false;
  for (auto& [key, callers] : _listeners) {
    auto c = callers.find(caller);
    if (c == callers.end()) continue;
    for (auto& e : c->second)
      if (!e->removed) {
        removed = true;
        e->removed = true;
      }
    if (_depth == 0)
      callers.erase(c);
    else
      _dirty = true;
  }
  return removed;
}

size_t EventMgr::ListenerCount(std::string_view key, std::string_view caller) const {
  auto k = _listeners.find(key);
  if (k == _listeners.end()) return 0;
  auto c = k->second.find(caller);
  if (c == k->second.end()) return 0;
  size_t n = 0;
  for (auto& e : c->second) n += e->removed ? 0 : 1;
  return n;
}

void EventMgr::Compact() {
  _dirty = false;
  for (auto& [key, callers] : _listeners) {
    for (auto c = callers.begin(); c != callers.end();) {
      auto& list = c->second;
      std::erase_if(list, [](const std::shared_ptr<Entry>& e) { return e->removed; });
      // Callers left without entries go, but the event key stays, so Broadcast still returns true
      // for it.
      c = list.empty() ? callers.erase(c) : std::next(c);
    }
  }
}

}  // namespace Varnok
