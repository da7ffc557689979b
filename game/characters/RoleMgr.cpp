/*
 * A swipe enters at RoleMove, is checked against the board by RoleMoveX or RoleMoveY, and is
 * played by StepSequence. When the step's tween ends, AfterMove decides whether the character won,
 * hit a bomb or simply uncovered its surroundings; a win or a bomb opens the summary after a
 * delay. The wrapper node `_myRoleNode` is what moves over the board, with the pooled character as
 * its child, so Restart and ChangeRole can replace the model while the wrapper stays. Positions
 * are [column, row], but BlockMgr's lookups take the row first.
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
#include "game/core/Scheduler.h"
#include "game/persistence/DbMgr.h"
#include "game/persistence/SimpleStorage.h"
#include "game/persistence/TimeMgr.h"
#include "game/progression/MissionMgr.h"
#include "game/screens/BaseUI.h"
#include "game/screens/ResMgr.h"
#include "game/screens/UIMgr.h"
#include "game/core/AudioMgr.h"

namespace Varnok {

std::array<int, 2> RoleMgr::GetMyRolePos() const { return _myRoleCls ? _myRoleCls->pos : std::array<int, 2>{0, -1}; }

// The wrapper is made once and reused for each later character, and it returns to its parent's
// origin here, so the caller has to place it on a tile afterwards.
void RoleMgr::WrapNode(eng::Node* obj) {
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
  // The start is the middle column, one row before the board: 9 columns give column 4 and row -1.
  InitRoleParams(_myRoleCls, _myRoleNode, {cols / 2, -1});
  // When false, neither the flag count nor its display is touched, so the caller is responsible
  // for the count.
  if (restartNumTool) {
    if (InfiniteChanllenge::Instance().isInInfinite)
      _myRoleCls->SetTools(3);
    else
      _myRoleCls->SetTools(LevelConfig::GetNumTools(DbMgr::Instance().CurLevel()));
    EventMgr::Instance().Broadcast(EventDefines::UpdateTool, {});
  }
}

void RoleMgr::InitRoleParams(Role* role, eng::Node* tf, std::array<int, 2> pos) {
  role->InitPos(pos);
  role->hasPos = true;
  role->AfterWrapNode();
  InitRolePos(tf, pos[0], pos[1]);
}

void RoleMgr::InitRolePos(eng::Node* tf, int x, int y) {
  eng::Vec3 p = BlockMgr::Instance().GetBlockPos(y, x);
  tf->SetLocalPosition({p.x, TileTopY(x, y), p.z});
}

float RoleMgr::TileTopY(const Role& role) { return TileTopY(role.pos[0], role.pos[1]); }

float RoleMgr::TileTopY(int x, int y, bool walkedOn) {
  auto& bm = BlockMgr::Instance();
  int rows = static_cast<int>(bm.GetMatrixLen(false)), cols = static_cast<int>(bm.GetMatrixLen(true));
  // The start and goal rows have no tile of their own, so the indices are brought into range and
  // that tile's RestTopY is used, whatever `walkedOn` says. Without a block the height is 0.
  Block* b = bm.GetBlock(bm.GetNumInRange(y, false), bm.GetNumInRange(x, true));
  if (!b) return 0;
  bool onBoard = y >= 0 && y < rows && x >= 0 && x < cols;
  if (!onBoard) return b->RestTopY();
  return walkedOn ? b->WalkedTopY() : b->TopY();
}

void RoleMgr::RoleMove(float diffX, float diffY, Role* role) {
  if (!role || !role->isLive) return;
  // The longer direction wins and must exceed 100: (150, -120) steps right, while (80, 10) and the
  // exact diagonal (120, 120) do nothing.
  float a = std::fabs(diffX), b = std::fabs(diffY);
  if (a > 100 && a > b)
    RoleMoveX(diffX < 0, role);
  else if (a < b && b > 100)
    RoleMoveY(diffY > 0, role);
}

void RoleMgr::RoleMoveX(bool isLeft, Role* role) {
  int c = role->pos[0] + (isLeft ? -1 : 1), r = role->pos[1];
  int cols = static_cast<int>(BlockMgr::Instance().GetMatrixLen(true));
  if (c < 0 || c >= cols || !CheckCanMove(c, r, role)) return;
  StepSequence(role, isLeft ? roleDir::left : roleDir::right, {c, r}, 0, BlockMgr::Instance().getBlockX(c));
}

void RoleMgr::RoleMoveY(bool isUp, Role* role) {
  int c = role->pos[0], r = role->pos[1] + (isUp ? 1 : -1);
  int rows = static_cast<int>(BlockMgr::Instance().GetMatrixLen(false));
  // Rows reach one past the board at both ends, unlike columns: with 10 rows, -1 is the start row
  // and 10 the goal row.
  if (r < -1 || r > rows || !CheckCanMove(c, r, role)) return;
  StepSequence(role, isUp ? roleDir::up : roleDir::down, {c, r}, 2, BlockMgr::Instance().getBlockY(r));
}

void RoleMgr::StepSequence(Role* role, roleDir dir, std::array<int, 2> target, int axis, float to) {
  // Set before anything else, so that CheckCanMove refuses further steps until this one has
  // finished. `pos` becomes the target at once, which means it runs ahead of the visible character
  // during the step.
  role->isAnim = true;
  role->pos = target;
  role->PlayWalk(dir);
  BeforeMove(role);
  // The camera goes before the character's tweens because a running orbit move is re-aimed from
  // where the character still stands; a later call could count part of the step twice.
  if (CameraMgr* cam = CameraMgr::Instance()) {
    if (axis == 0)
      cam->MoveX(dir == roleDir::left);
    else
      cam->MoveZ(dir == roleDir::up);
  }
  auto& tweens = eng::TweenMgr::Of(eng::World::Current());
  // Up or down to the surface it steps onto: a tile sinks a little as it is walked on.
  tweens.LocalMoveAxis(_myRoleNode, 1, TileTopY(target[0], target[1], true), stepDur).SetEase(eng::Ease::OutQuad);
  // Height and travel are separate tweens of equal length on different axes (0 is x, 2 is z). The
  // completion hangs on the travel alone, so AfterMove runs once per step.
  tweens.LocalMoveAxis(_myRoleNode, axis, to, stepDur)
      .SetEase(eng::Ease::Linear)
      .OnComplete([this, role] {
        role->isAnim = false;
        // Idle has to come before AfterMove, which may start the win or death animation that Idle
        // would otherwise replace.
        role->PlayIdle();
        AfterMove(role);
      });
}

bool RoleMgr::CheckCanMove(int x, int y, Role* role) {
  BlockData* d = BlockMgr::Instance().GetBlockData(y, x);
  // A place without block data counts as free, and only an obstacle blocks the way. A character in
  // mid-step is refused here too.
  return (!d || d->type != EnumBlockType::obstacle) && !role->isAnim;
}

void RoleMgr::BeforeMove(Role* role) {
  // The action reads `role->pos` when it fires; StepSequence has already set that to the target,
  // so the tile being stepped onto sinks, not the one being left.
  Scheduler::Instance()->ScheduleOnce(
      [role] {
        if (Block* b = BlockMgr::Instance().GetBlock(role->pos[1], role->pos[0])) {
          b->Sink();
          b->ClearNumber();
        }
      },
      Consts::moveTime, std::function<void()>());
}

void RoleMgr::AfterMove(Role* role) {
  int x = role->pos[0], y = role->pos[1];
  role->AfterWrapNode();
  int rows = static_cast<int>(BlockMgr::Instance().GetMatrixLen(false));
  // Past the last row there is no tile to explode or to count around, so arrival ends the step
  // here.
  if (y >= rows) {
    CheckArrive(role, x, y);
    return;
  }
  CheckRoleBombed(role, x, y);
  // Runs after a bomb as well, so the neighbours are updated even when the step was fatal.
  BlockMgr::Instance().UpdateSurroundBlocks(y, x);
}

void RoleMgr::CheckRoleBombed(Role* role, int x, int y) {
  BlockData* d = BlockMgr::Instance().GetBlockData(y, x);
  // A flagged bomb does not go off when stepped on.
  if (d && !d->isFlag && d->type == EnumBlockType::bomb) AfterBombed(role, BlockMgr::Instance().GetBlock(y, x));
}

namespace {

// The sun flares for a moment as a bomb goes off, so the whole board lights up with the flash.
void FlashSceneLight(eng::Light* light) {
  auto& tweens = eng::TweenMgr::Of(eng::World::Current());
  tweens.Kill(light, true);  // a flash still running ends first, at the light's own strength
  // Read only after the earlier flash has ended; read in mid-flash, the raised value would become
  // the strength the light returns to.
  const float base = light->intensity;
  tweens.Custom(light, 0.4f, [light, base](float t) {
          // Up in the first 0.05 s, then back down over the rest.
          float k = t < 0.125f ? t / 0.125f : 1 - (t - 0.125f) / 0.875f;
          // Squaring `k` makes the flare sharp. At t = 0.125 it peaks at 2.1 times the base; at t
          // = 0.5625, `k` is 0.5 and the light is down to 1.275 times.
          light->intensity = base * (1 + 1.1f * k * k);
        })
      .SetEase(eng::Ease::Linear)
      .OnComplete([light, base] { light->intensity = base; });
}

}  // namespace

void RoleMgr::AfterBombed(Role* role, Block* block) {
  // The character stops being live at once, so no swipe can move it while the summary is pending.
  role->PlayDead();
  if (CameraMgr* cam = CameraMgr::Instance()) {
    // Distance 3 and pitch 30 bring the camera closer and lower than its usual 5 and 45.
    cam->TweenFollowRole(3.0f, 30.0f, nullptr);
    if (cam->sceneLight) FlashSceneLight(cam->sceneLight);
  }
  eng::Node* boom = ObjPool::Instance().PopItem(EnumsAnim::Bomb);
  boom->SetParent(block->GetTransform(), false);
  boom->SetLocalPosition({0, 0.45f, 0});  // at the character's middle
  // Both actions return the blast to its pool, but only the first opens the summary, with false
  // for a loss.
  Scheduler::Instance()->ScheduleOnce(
      [boom, role] {
        ObjPool::Instance().PushItem(EnumsAnim::Bomb, boom);
        UIMgr::Instance().Open<BaseUI>(EnumsUI::SummaryUI, {eng::Value(false), eng::Value(static_cast<eng::Object*>(role))});
      },
      Consts::deadTime, [boom] { ObjPool::Instance().PushItem(EnumsAnim::Bomb, boom); });
  // Channel 1 keeps the explosion from cutting off the fall sound, which plays on channel 0.
  if (AudioMgr* audio = AudioMgr::Instance()) audio->Play("boom", 1, AudioMode::now);
  AudioMgr::Vibrate();
  MissionMgr::Instance().PushMissionProgress(missionIndex::mission10, 1);
}

void RoleMgr::CheckArrive(Role* role, int x, int y) {
  if (y == static_cast<int>(BlockMgr::Instance().GetMatrixLen(false))) AfterArrive(role);
}

void RoleMgr::AfterArrive(Role* role) {
  if (CameraMgr* cam = CameraMgr::Instance()) cam->TweenFollowRole(3.0f, 30.0f, nullptr);
  role->PlayWin();
  // Confetti bursts under the goal's arch as the character walks in.
  if (eng::Node* board = BlockMgr::Instance().curMap)
    if (eng::Node* confetti = board->Find("GoalArch/Confetti"))
      if (auto* burst = confetti->GetComponent<eng::ParticleBurst>()) burst->Play();
  // The delay leaves time for the victory turn of 0.6 s before the summary covers it; true marks a
  // win.
  Scheduler::Instance()->ScheduleOnce(
      [role] {
        UIMgr::Instance().Open<BaseUI>(EnumsUI::SummaryUI, {eng::Value(true), eng::Value(static_cast<eng::Object*>(role))});
      },
      1.6f, std::function<void()>());
}

void RoleMgr::Restart(bool updateSurround, bool restartNumTool) {
  // The outfit and path are copied before the character goes to the pool, because Reset puts the
  // ids back to their defaults and the pool may hand out the same object again.
  _restartDress = _myRoleCls->GetDressIds();
  std::string path = _myRoleCls->GetPath();
  ObjPool::Instance().PushItem(_myRoleCls);
  InitRoles(path, restartNumTool);
  // The outfit is only being put back on, so nothing is written to the database.
  _myRoleCls->UpdateAllDress(_restartDress, false);
  if (updateSurround) BlockMgr::Instance().UpdateSurroundBlocks(_myRoleCls->pos[1], _myRoleCls->pos[0]);
}

void RoleMgr::ChangeRole(Role* targetRole, bool isInsertDB) { ChangeRole(targetRole, _myRoleCls, isInsertDB); }

// `role` is a reference to the caller's pointer, so a swap also updates `_myRoleCls`. The flag
// count and position are read first because the old character may be pooled below.
void RoleMgr::ChangeRole(Role* targetRole, Role*& role, bool insertDB) {
  int tools = role->GetTools();
  std::array<int, 2> pos = role->hasPos ? role->pos : targetRole->pos;
  // With the same path the model stays and only its outfit changes.
  if (targetRole->GetPath() != role->GetPath()) {
    ObjPool::Instance().PushItem(role);
    role = ObjPool::Instance().PopItem<Role>(targetRole->GetPath());
    WrapNode(role->GetObject());
  }
  role->pos = pos;
  role->SetTools(tools);
  role->SetRotation({0, 180, 0});
  InitRoleParams(role, _myRoleNode, pos);
  // Dressing comes last, since the slots belong to the model that is now in place.
  role->UpdateAllDress(targetRole->GetDressIds(), insertDB);
}

void RoleMgr::InitDefaultDressId() {
  // The defaults are filled on first use and are 0 for each listed slot; later calls leave them
  // alone.
  if (!_defaultDressId.empty()) return;
  for (auto part : {EnumDressPart::Charac, EnumDressPart::skin, EnumDressPart::face, EnumDressPart::weaponL,
                    EnumDressPart::weaponR, EnumDressPart::neck, EnumDressPart::head})
    _defaultDressId[part] = 0;
}

void RoleMgr::SetAsDefaultDressId(std::map<EnumDressPart, int>& target) {
  InitDefaultDressId();
  // Slots that are not among the defaults keep their entries in `target`.
  for (auto& [part, id] : _defaultDressId) target[part] = id;
}

int RoleMgr::GetDefaultDressId(EnumDressPart part) {
  InitDefaultDressId();
  auto it = _defaultDressId.find(part);
  return it == _defaultDressId.end() ? 0 : it->second;
}

void RoleMgr::ClickHome() {
  // Pending actions are dropped first, so a delayed summary or tile sink from the abandoned game
  // cannot reach the new board.
  Scheduler::Instance()->UnScheduleAll(true);
  TimeMgr::EnsureScheduled();  // the midnight rollover outlives the sweep
  // A step still under way must not keep moving the wrapper that Restart is about to place.
  eng::TweenMgr::Of(eng::World::Current()).Kill(_myRoleNode);
  if (InfiniteChanllenge::Instance().isInInfinite) {
    InfiniteChanllenge::Instance().ClearBlockMap();
    BlockMgr::Instance().GenBlockMap();
  } else {
    BlockMgr::Instance().Restart();
  }
  // The board is rebuilt before this call because InitRoles takes its column count and tile
  // positions from it.
  Restart(false, true);
  if (auto* hud = UIMgr::Instance().GetUI<BaseUI>(EnumsUI::MainUI)) hud->CloseSelf();
  UIMgr::Instance().Open<BaseUI>(EnumsUI::PreviewUI, {});
}

}  // namespace Varnok
