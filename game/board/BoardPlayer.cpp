/*
 * Keeps one player pointer per world, so Instance gives nullptr until Announce has run in the
 * current world.
 */
#include "game/board/BoardPlayer.h"

#include "engine/core/World.h"

namespace Varnok {

namespace {
struct BoardPlayerSlot {
  BoardPlayer* player = nullptr;
};
}  // namespace

BoardPlayer* BoardPlayer::Instance() { return eng::World::Current().Single<BoardPlayerSlot>().player; }

void BoardPlayer::Announce(eng::World& world, BoardPlayer* player) { world.Single<BoardPlayerSlot>().player = player; }

}  // namespace Varnok
