// Owner of the player's character on the board: places it on the start line, turns swipes into
// one-tile steps, and ends an attempt in death or victory.
#pragma once
#include <array>
#include <map>
#include <string>

#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/core/Consts.h"

namespace Varnok {

class Role;
class Block;

class RoleMgr {
 public:
  static RoleMgr& Instance() { return eng::World::Current().Single<RoleMgr>(); }
  static constexpr float stepDur = 0.75f;
  static constexpr int step = 1;

  Role* GetMyRole() const { return _myRoleCls; }
  std::array<int, 2> GetMyRolePos() const;
  void InitRoles(const std::string& path, bool restartNumTool);
  void Restart(bool updateSurround, bool restartNumTool);
  void InitRoleParams(Role* role, eng::Node* tf, std::array<int, 2> pos);
  void InitRolePos(eng::Node* tf, int x, int y);
  // World height of the surface at [column, row]: a tile's top face, or the strips beyond the
  // board (level with a tile at rest). The character's feet stand there; `walkedOn` gives the
  // height a tile will have once the character has stepped on it.
  float TileTopY(int x, int y, bool walkedOn = false);
  float TileTopY(const Role& role);
  void WrapNode(eng::Node* obj);
  void RoleMove(float diffX, float diffY, Role* role);
  void RoleMoveX(bool isLeft, Role* role);
  void RoleMoveY(bool isUp, Role* role);
  bool CheckCanMove(int x, int y, Role* role);
  void BeforeMove(Role* role);
  void AfterMove(Role* role);
  void CheckRoleBombed(Role* role, int x, int y);
  void AfterBombed(Role* role, Block* block);
  void CheckArrive(Role* role, int x, int y);
  void AfterArrive(Role* role);
  void ChangeRole(Role* targetRole, bool isInsertDB);
  void ChangeRole(Role* targetRole, Role*& role, bool insertDB);
  void SetAsDefaultDressId(std::map<EnumDressPart, int>& target);
  int GetDefaultDressId(EnumDressPart part);
  void InitDefaultDressId();
  void ClickHome();

  eng::Node* wrapperNode() const { return _myRoleNode; }

 private:
  void StepSequence(Role* role, roleDir dir, std::array<int, 2> target, int axis, float to);

  Role* _myRoleCls = nullptr;
  // The outfit carried over a restart; kept, so that copying it reuses its nodes.
  std::map<EnumDressPart, int> _restartDress;
  eng::Node* _myRoleNode = nullptr;
  std::map<EnumDressPart, int> _defaultDressId;
};

}  // namespace Varnok
