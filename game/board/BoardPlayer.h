// What the board asks of the player's character standing on it: where it stands, how many flags
// it carries and which flag it plants. The character manager (RoleMgr, above the board) provides
// it from its creation on.
#pragma once
#include <string>

#include "game/board/Cell.h"

namespace eng {
class World;
}

namespace Varnok {

class BoardPlayer {
 public:
  // The current world's player; nullptr before the character manager exists.
  static BoardPlayer* Instance();

  // Whether a character stands on the board.
  virtual bool HasPlayer() const = 0;
  // Its cell; (0, -1), a row before the board, without a character.
  virtual Cell PlayerCell() const = 0;
  // The flags it carries; 0 without a character.
  virtual int PlayerTools() const = 0;
  // One of its flags is planted: it carries one fewer.
  virtual void UseTool() = 0;
  // The flag accessory it wears (-1 for none) and the template of that accessory's flag.
  virtual int PlayerFlagId() = 0;
  virtual std::string FlagTemplate(int id) const = 0;

 protected:
  ~BoardPlayer() = default;
  // The player lives as long as its world, so it never withdraws.
  static void Announce(eng::World& world, BoardPlayer* player);
};

}  // namespace Varnok
