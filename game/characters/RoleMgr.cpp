/*
 * Walks the player's character over the board and carries out what each step leads to. A swipe
 * becomes a direction, the board model decides the outcome, and the step is animated; when the
 * animation ends, the character arrives, dies or has the tiles around it refreshed. The isAnim
 * flag blocks further steps in between. The character hangs under a carrier node that holds its
 * place on the board and outlives changes of character. A new attempt stops pending tasks and
 * movement, rebuilds the board, then puts the character back at the start.
 */
#include "game/characters/RoleMgr.h"

#include <cmath>

#include "engine/anim/ParticleBurst.h"
#include "engine/anim/Tween.h"
#include "engine/core/Value.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/board/LevelConfig.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/core/EventMgr.h"
#include "game/core/MapNode.h"
#include "game/core/ObjPool.h"
#include "game/core/ResMgr.h"
#include "game/core/Scheduler.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SimpleStorage.h"
#include "game/persistence/TimeMgr.h"
#include "game/core/AudioMgr.h"

namespace Varnok {

RoleMgr::RoleMgr() { Announce(eng::World::Current(), this); }

int RoleMgr::PlayerTools() const { return _myRoleCls ? _myRoleCls->GetTools() : 0; }
void RoleMgr::UseTool() {
  if (_myRoleCls) _myRoleCls->MinusTools();
}

int RoleMgr::PlayerFlagId() { return _myRoleCls ? _myRoleCls->GetDressId(EnumDressPart::weaponR) : -1; }

std::string RoleMgr::FlagTemplate(int id) const { return Role::GetAccessoryCopyPath(EnumDressPart::weapon, id); }

// Without a character this is the cell in column 0 of row -1, one row before the board.
Cell RoleMgr::GetMyRolePos() const { return _myRoleCls ? _myRoleCls->pos : Cell{0, -1}; }

void RoleMgr::WrapNode(eng::Node* obj) {
  // The carrier is created once and reused, so step tweens and RestartAttempt work on the same
  // node whichever character it holds.
  if (!_myRoleNode) {
    auto& world = eng::World::Current();
    _myRoleNode = world.Instantiate(ResMgr::Instance().GetPrefabLoadRes(EnumsPrefab::Node).get());
  }
  _myRoleNode->SetParent(MapNode::instance()->PlayersNode);
  obj->SetParent(_myRoleNode);
  _myRoleNode->SetLocalPosition({0, 0, 0});
}

void RoleMgr::InitRoles(const std::string& path, bool restartNumTool) {
  _myRoleCls = ObjPool::Instance().PopItem<Role>(path);
  WrapNode(_myRoleCls->GetObject());
  int cols = static_cast<int>(BlockMgr::Instance().GetMatrixLen(true));
  // Starts in the middle column, one row before the board: 7 columns give column 3, and 6 columns
  // give 3 as well.
  InitRoleParams(_myRoleCls, _myRoleNode, {cols / 2, -1});
  if (restartNumTool) {
    if (InfiniteChanllenge::Instance().isInInfinite)
      _myRoleCls->SetTools(3);
    else
      _myRoleCls->SetTools(LevelConfig::GetNumTools(DbMgr::Instance().CurLevel()));
    EventMgr::Instance().Broadcast(EventDefines::UpdateTool, {});
  }
}

void RoleMgr::InitRoleParams(Role* role, eng::Node* tf, Cell pos) {
  role->InitPos(pos);
  // Tells ChangeRole that this position is real and should be carried over to the next character.
  role->hasPos = true;
  role->AfterWrapNode();
  InitRolePos(tf, pos);
}

void RoleMgr::InitRolePos(eng::Node* tf, Cell pos) {
  eng::Vec3 p = BlockMgr::Instance().GetBlockPos(pos);
  tf->SetLocalPosition({p.x, TileTopY(pos), p.z});
}

float RoleMgr::TileTopY(const Role& role) { return TileTopY(role.pos); }

// Height of the surface at a cell. A cell off the board, such as the start row -1, borrows the
// resting height of the tile that GetNumInRange leads to; walkedOn matters only on the board.
float RoleMgr::TileTopY(Cell c, bool walkedOn) {
  auto& bm = BlockMgr::Instance();
  int rows = static_cast<int>(bm.GetMatrixLen(false)), cols = static_cast<int>(bm.GetMatrixLen(true));
  Block* b = bm.GetBlock(bm.GetNumInRange(c.row, false), bm.GetNumInRange(c.col, true));
  if (!b) return 0;
  bool onBoard = c.row >= 0 && c.row < rows && c.col >= 0 && c.col < cols;
  if (!onBoard) return b->RestTopY();
  return walkedOn ? b->WalkedTopY() : b->TopY();
}

// The longer axis wins and has to exceed 100. A swipe of (-150, 40) steps left and (30, 120) steps
// up, while (120, 120) does nothing because neither axis is longer.
void RoleMgr::RoleMove(float diffX, float diffY, Role* role) {
  if (!role || !role->isLive) return;
  float a = std::fabs(diffX), b = std::fabs(diffY);
  if (a > 100 && a > b)
    RoleMoveX(diffX < 0, role);
  else if (a < b && b > 100)
    RoleMoveY(diffY > 0, role);
}

void RoleMgr::RoleMoveX(bool isLeft, Role* role) { TryStep(role, isLeft ? roleDir::left : roleDir::right); }

void RoleMgr::RoleMoveY(bool isUp, Role* role) { TryStep(role, isUp ? roleDir::up : roleDir::down); }

void RoleMgr::TryStep(Role* role, roleDir dir) {
  // One step at a time: a swipe made during a step is dropped, not queued.
  if (role->isAnim) return;
  StepOutcome step = BlockMgr::Instance().Board().Decide(role->pos, dir);
  if (step.result != StepResult::refused && CheckCanMove(step.to.col, step.to.row, role)) StepSequence(role, dir, step);
}

void RoleMgr::StepSequence(Role* role, roleDir dir, const StepOutcome& step) {
  auto& board = BlockMgr::Instance();
  bool sideways = dir == roleDir::left || dir == roleDir::right;
  int axis = sideways ? 0 : 2;
  // Columns run along x and rows along z, hence axis 0 or 2; getBlockY gives the z of a row.
  float to = sideways ? board.getBlockX(step.to.col) : board.getBlockY(step.to.row);
  role->isAnim = true;
  // The board position changes at once, ahead of the animation, so the sink task and the camera
  // already work with the tile being stepped onto.
  role->pos = step.to;
  role->PlayWalk(dir);
  BeforeMove(role);
  if (CameraMgr* cam = CameraMgr::Instance()) {
    if (sideways)
      cam->MoveX(dir == roleDir::left);
    else
      cam->MoveZ(dir == roleDir::up);
  }
  auto& tweens = eng::TweenMgr::Of(eng::World::Current());
  // Up or down to the surface it steps onto: a tile sinks a little as it is walked on.
  tweens.LocalMoveAxis(_myRoleNode, 1, TileTopY(step.to, true), stepDur).SetEase(eng::Ease::OutQuad);
  // The horizontal move alone ends the step; the height tween takes equally long. The outcome is
  // captured by value, because the caller's object is gone by the time the tween completes.
  tweens.LocalMoveAxis(_myRoleNode, axis, to, stepDur)
      .SetEase(eng::Ease::Linear)
      .OnComplete([this, role, step] {
        role->isAnim = false;
        role->PlayIdle();
        AfterMove(role, step);
      });
}

// Sinks the tile and clears its number after moveTime, not at once. The tile is looked up when the
// task runs, and a cell without one, such as the goal row, is passed over.
void RoleMgr::BeforeMove(Role* role) {
  Scheduler::Instance()->ScheduleOnce(
      [role] {
        if (Block* b = BlockMgr::Instance().GetBlock(role->pos)) {
          b->Sink();
          b->ClearNumber();
        }
      },
      Consts::moveTime, std::function<void()>());
}

void RoleMgr::AfterMove(Role* role, const StepOutcome& step) {
  role->AfterWrapNode();
  // The goal row lies past the last tiles, so an arrival skips the refresh of the surroundings.
  if (step.result == StepResult::arrived) {
    CheckArrive(role, step.to.col, step.to.row);
    return;
  }
  // The surroundings are refreshed even when the character has just died.
  if (step.result == StepResult::bombed) CheckRoleBombed(role, step.to.col, step.to.row);
  BlockMgr::Instance().UpdateSurroundBlocks(step.to);
}

// Takes the column first, then the row, the order in which Cell is filled.
bool RoleMgr::CheckCanMove(int x, int y, Role* role) {
  return !role->isAnim && BlockMgr::Instance().Board().CanEnter(Cell{x, y});
}

void RoleMgr::CheckRoleBombed(Role* role, int x, int y) {
  const BoardModel& board = BlockMgr::Instance().Board();
  Cell at{x, y};
  // Stepping on a flagged bomb does not set it off.
  if (board.IsBomb(at) && !board.IsFlagged(at)) AfterBombed(role, BlockMgr::Instance().GetBlock(at));
}

void RoleMgr::CheckArrive(Role* role, int /*x*/, int y) {
  // Rows count from 0, so the row equal to rows() is the goal: on a board of 10 rows, row 10.
  if (y == BlockMgr::Instance().Board().rows()) AfterArrive(role);
}

namespace {

// The sun flares for a moment as a bomb goes off, so the whole board lights up with the flash.
void FlashSceneLight(eng::Light* light) {
  auto& tweens = eng::TweenMgr::Of(eng::World::Current());
  tweens.Kill(light, true);  // a flash still running ends first, at the light's own strength
  const float base = light->intensity;
  tweens.Custom(light, 0.4f, [light, base](float t) {
          // Up in the first 0.05 s, then back down over the rest.
          float k = t < 0.125f ? t / 0.125f : 1 - (t - 0.125f) / 0.875f;
          // Peaks at 2.1 times the base strength. Squaring k makes the light drop fast and then
          // fade gently: halfway down, at t = 0.5625, k is 0.5 and the factor only 1.275.
          light->intensity = base * (1 + 1.1f * k * k);
        })
      .SetEase(eng::Ease::Linear)
      .OnComplete([light, base] { light->intensity = base; });
}

}  // namespace

// The block must not be null, since the explosion is hung on it. PlayDead comes first, so
// listeners to RoleDied find the character no longer live.
void RoleMgr::AfterBombed(Role* role, Block* block) {
  role->PlayDead();
  if (CameraMgr* cam = CameraMgr::Instance()) {
    cam->TweenFollowRole(3.0f, 30.0f, nullptr);
    if (cam->sceneLight) FlashSceneLight(cam->sceneLight);
  }
  eng::Node* boom = ObjPool::Instance().PopItem(EnumsAnim::Bomb);
  boom->SetParent(block->GetTransform(), false);
  boom->SetLocalPosition({0, 0.45f, 0});  // at the character's middle
  if (AudioMgr* audio = AudioMgr::Instance()) audio->Play("boom", 1, AudioMode::now);
  AudioMgr::Vibrate();
  // The summary (after the explosion) and the missions hear of the death.
  EventMgr::Instance().Broadcast(EventDefines::RoleDied, {eng::Value(static_cast<eng::Object*>(role))});
  // Scheduled after the listeners' tasks, so that it runs before them when both fall due: the
  // explosion is gone as the summary opens. Going home first returns it all the same.
  Scheduler::Instance()->ScheduleOnce([boom] { ObjPool::Instance().PushItem(EnumsAnim::Bomb, boom); }, Consts::deadTime,
                                      [boom] { ObjPool::Instance().PushItem(EnumsAnim::Bomb, boom); });
}

void RoleMgr::AfterArrive(Role* role) {
  if (CameraMgr* cam = CameraMgr::Instance()) cam->TweenFollowRole(3.0f, 30.0f, nullptr);
  // Ends the character's play state before RoleArrived is sent, so listeners see a finished
  // attempt.
  role->PlayWin();
  // Confetti bursts under the goal's arch as the character walks in.
  if (eng::Node* board = BlockMgr::Instance().curMap)
    if (eng::Node* confetti = board->Find("GoalArch/Confetti"))
      if (auto* burst = confetti->GetComponent<eng::ParticleBurst>()) burst->Play();
  EventMgr::Instance().Broadcast(EventDefines::RoleArrived, {eng::Value(static_cast<eng::Object*>(role))});
}

// Needs an existing character. Its outfit and path are taken before it goes to the pool, because
// Role::Reset returns the slots to their default ids; the outfit is then put back on without
// saving.
void RoleMgr::Restart(bool updateSurround, bool restartNumTool) {
  _restartDress = _myRoleCls->GetDressIds();
  std::string path = _myRoleCls->GetPath();
  ObjPool::Instance().PushItem(_myRoleCls);
  InitRoles(path, restartNumTool);
  _myRoleCls->UpdateAllDress(_restartDress, false);
  if (updateSurround) BlockMgr::Instance().UpdateSurroundBlocks(_myRoleCls->pos);
}

void RoleMgr::ChangeRole(Role* targetRole, bool isInsertDB) { ChangeRole(targetRole, _myRoleCls, isInsertDB); }

// The role is passed by reference, so a replacement taken from the pool also lands in the
// manager's own pointer. Flags and position are read before the old character is handed back. If
// both share a path, the model stays and only the outfit changes.
void RoleMgr::ChangeRole(Role* targetRole, Role*& role, bool insertDB) {
  int tools = role->GetTools();
  // A character that was never placed has no position worth keeping, so the target's is used.
  Cell pos = role->hasPos ? role->pos : targetRole->pos;
  if (targetRole->GetPath() != role->GetPath()) {
    ObjPool::Instance().PushItem(role);
    role = ObjPool::Instance().PopItem<Role>(targetRole->GetPath());
    WrapNode(role->GetObject());
  }
  role->pos = pos;
  role->SetTools(tools);
  role->SetRotation({0, 180, 0});
  InitRoleParams(role, _myRoleNode, pos);
  role->UpdateAllDress(targetRole->GetDressIds(), insertDB);
}

void RoleMgr::InitDefaultDressId() {
  // Filled on first use, so callers need no set-up order; later calls leave the map alone.
  if (!_defaultDressId.empty()) return;
  for (auto part : {EnumDressPart::Charac, EnumDressPart::skin, EnumDressPart::face, EnumDressPart::weaponL,
                    EnumDressPart::weaponR, EnumDressPart::neck, EnumDressPart::head})
    _defaultDressId[part] = 0;
}

// Overwrites the slots that have a default and leaves other entries in the target untouched.
void RoleMgr::SetAsDefaultDressId(std::map<EnumDressPart, int>& target) {
  InitDefaultDressId();
  for (auto& [part, id] : _defaultDressId) target[part] = id;
}

int RoleMgr::GetDefaultDressId(EnumDressPart part) {
  InitDefaultDressId();
  auto it = _defaultDressId.find(part);
  return it == _defaultDressId.end() ? 0 : it->second;
}

void RoleMgr::RestartAttempt(bool leaveEndless, bool updateSurround) {
  // Pending tasks and the running step are stopped before the board is rebuilt. Otherwise a late
  // sink or step completion from the old attempt would act on the new tiles.
  Scheduler::Instance()->UnScheduleAll(true);
  TimeMgr::EnsureScheduled();  // the midnight rollover outlives the sweep
  if (_myRoleNode) eng::TweenMgr::Of(eng::World::Current()).Kill(_myRoleNode);
  auto& endless = InfiniteChanllenge::Instance();
  // Leaving endless play swaps its map for a regular one, staying in it restarts that mode, and a
  // normal level restarts its own board.
  if (endless.isInInfinite && leaveEndless) {
    endless.ClearBlockMap();
    BlockMgr::Instance().GenBlockMap();
  } else if (endless.isInInfinite) {
    endless.Restart();
  } else {
    BlockMgr::Instance().Restart();
  }
  // Comes after the board is ready, because the start column and height are read from it.
  Restart(updateSurround, true);
}

void RoleMgr::ClickHome() {
  // Leaves endless play and skips the refresh around the start. The screens are told afterwards,
  // when the board and character are already reset.
  RestartAttempt(true, false);
  EventMgr::Instance().Broadcast(EventDefines::LeftLevel);  // the screens go home
}

}  // namespace Varnok
