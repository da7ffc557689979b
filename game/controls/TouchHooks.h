// What the controls ask of the game's touch reading: whether the finger is down, and one-shot
// actions for the start of the next touch and for after the current one ends. The camera manager
// (CameraMgr, which reads the touches and lies above the controls) provides them.
#pragma once
#include <functional>
#include <string>

namespace eng {
class World;
}

namespace Varnok {

class TouchHooks {
 public:
  // The current world's touch reading; nullptr while the scene has none.
  static TouchHooks* Instance();

  virtual bool IsButtonDown() const = 0;
  // One-shot actions; a second registration under a name replaces the first.
  virtual void AddTouchBegin(const std::string& name, std::function<void()> f) = 0;
  virtual void AddAfterTouch(const std::string& name, std::function<void()> f) = 0;

 protected:
  ~TouchHooks() = default;
  // The touch reading announces itself when it is created and withdraws when it goes.
  static void Announce(eng::World& world, TouchHooks* hooks);
  static void Withdraw(eng::World& world, TouchHooks* hooks);
};

}  // namespace Varnok
