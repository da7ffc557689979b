// Owner of the player's character on the board: places it on the start line, turns swipes into
// one-tile steps, and ends an attempt in death or victory. A step is decided on the board model
// first (`BoardModel::Decide`); this class then plays it: the position changes at once, the tile
// sinks 0.3 s in, and the outcome (moved, bombed, arrived) is acted on when the walk ends.
#pragma once
#include <array>
#include <map>
#include <string>

#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/board/BoardModel.h"
#include "game/board/BoardPlayer.h"
#include "game/board/Cell.h"
#include "game/core/Consts.h"

namespace Varnok {

class Role;
class Block;

class RoleMgr : public BoardPlayer {
 public:
  static RoleMgr& Instance() { return eng::World::Current().Single<RoleMgr>(); }
  // Made by its world on first use; from then on it is the board's player.
  RoleMgr();
  static constexpr float stepDur = 0.75f;
  static constexpr int step = 1;

  Role* GetMyRole() const { return _myRoleCls; }
  Cell GetMyRolePos() const;
  void InitRoles(const std::string& path, bool restartNumTool);
  void Restart(bool updateSurround, bool restartNumTool);
  void InitRoleParams(Role* role, eng::Node* tf, Cell pos);
  void InitRolePos(eng::Node* tf, Cell pos);
  // World height of the surface at a cell: a tile's top face, or the strips beyond the board
  // (level with a tile at rest). The character's feet stand there; `walkedOn` gives the height a
  // tile will have once the character has stepped on it.
  float TileTopY(Cell c, bool walkedOn = false);
  float TileTopY(const Role& role);
  void WrapNode(eng::Node* obj);
  void RoleMove(float diffX, float diffY, Role* role);
  void RoleMoveX(bool isLeft, Role* role);
  void RoleMoveY(bool isUp, Role* role);
  // Schedules the sinking of the tile being entered, 0.3 s into the step.
  void BeforeMove(Role* role);
  // The step's end: acts on the outcome decided when it began.
  void AfterMove(Role* role, const StepOutcome& step);
  // The rules of a step, read from the board on show: a cell may be entered when it holds no
  // rock and no step is under way; a character standing on an unflagged bomb dies; one on the
  // goal line (row `rows`) has arrived.
  bool CheckCanMove(int x, int y, Role* role);
  void CheckRoleBombed(Role* role, int x, int y);
  void CheckArrive(Role* role, int x, int y);
  void AfterBombed(Role* role, Block* block);
  void AfterArrive(Role* role);
  void ChangeRole(Role* targetRole, bool isInsertDB);
  void ChangeRole(Role* targetRole, Role*& role, bool insertDB);
  void SetAsDefaultDressId(std::map<EnumDressPart, int>& target);
  int GetDefaultDressId(EnumDressPart part);
  void InitDefaultDressId();
  // Ends the attempt on show and sets up a fresh one: every scheduled task cancelled (a pending
  // summary dropped, the explosion returned), a step under way stopped where it is, the board
  // rebuilt and the character put back on the start line with its flags counted afresh. In the
  // endless challenge the board is left for the level's when `leaveEndless`, else laid out anew.
  void RestartAttempt(bool leaveEndless, bool updateSurround);
  // Leaves the level for the home screen: the attempt restarted out of the endless challenge,
  // the surroundings left dark, then "LeftLevel" told.
  void ClickHome();

  eng::Node* wrapperNode() const { return _myRoleNode; }

  // ---- what the board asks of the player ----
  bool HasPlayer() const override { return _myRoleCls != nullptr; }
  Cell PlayerCell() const override { return GetMyRolePos(); }
  int PlayerTools() const override;
  void UseTool() override;
  int PlayerFlagId() override;
  std::string FlagTemplate(int id) const override;

 private:
  // Decides a step of `role` on the board on show and plays it, unless it is refused or a step
  // is still under way.
  void TryStep(Role* role, roleDir dir);
  void StepSequence(Role* role, roleDir dir, const StepOutcome& step);

  Role* _myRoleCls = nullptr;
  // The outfit carried over a restart; kept, so that copying it reuses its nodes.
  std::map<EnumDressPart, int> _restartDress;
  eng::Node* _myRoleNode = nullptr;
  std::map<EnumDressPart, int> _defaultDressId;
};

}  // namespace Varnok
