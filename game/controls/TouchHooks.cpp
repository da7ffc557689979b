/*
 * Keeps one unowned pointer per world, which Announce overwrites, Withdraw clears and Instance
 * reads from the current world.
 */
#include "game/controls/TouchHooks.h"

#include "engine/core/World.h"

namespace Varnok {

namespace {
struct TouchHooksSlot {
  TouchHooks* hooks = nullptr;
};
}  // namespace

TouchHooks* TouchHooks::Instance() { return eng::World::Current().Single<TouchHooksSlot>().hooks; }

void TouchHooks::Announce(eng::World& world, TouchHooks* hooks) { world.Single<TouchHooksSlot>().hooks = hooks; }

void TouchHooks::Withdraw(eng::World& world, TouchHooks* hooks) {
  auto& slot = world.Single<TouchHooksSlot>();
  // A late withdrawal must not clear a newer announcement.
  if (slot.hooks == hooks) slot.hooks = nullptr;
}

}  // namespace Varnok
