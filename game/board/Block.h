// One board tile on its scene node: the walked mark, the revealed digit, the bomb marker, the
// planted flag, the can-flag mark and the selection effect under a dragged flag. The tile's state
// (kind, flag, walked) lives in the board model its record points into; the tile draws it.
#pragma once
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/render/RenderComponents.h"
#include "game/board/BlockData.h"
#include "game/board/NumMgr.h"
#include "game/core/BaseObj.h"

namespace Varnok {

class Block : public BaseObj {
 public:
  static constexpr const char* _defaultFlagPath = "Fishbone";

  void Awake() override;
  // Only for tiles the pool made: they live under the blocks node.
  void Init() override;
  void Reset() override;

  void UpdateData(BlockData* data) { _data = data; }
  BlockData* GetData() const { return _data; }
  bool isInLevelMap = false;

  void Sink(bool isSink);
  void Sink() { Sink(true); }
  // Back at its resting height with the walked mark's colour of a fresh tile; the mark itself
  // is left as it is (Reset hides it).
  void Raise();
  bool IsSink() const;
  // World height of the top face now, and where it is when the tile is not sunk.
  float TopY() const;
  float RestTopY() const;
  float WalkedTopY() const;
  void MarkDeath();

  void UpdateOutlook(int surroundBombs);
  void ShowNumber(bool isShow);
  void ClearNumber();
  // The digit shown, or -1.
  int ShownNumber() const { return _number ? _number->id : -1; }

  void ShowBomb();
  void ClearBombShow();
  bool HasBombMarker() const { return _bomb != nullptr; }

  bool CanFlag() const;
  bool HavePeople() const;
  bool IsFlag() const { return _data && _data->isFlag(); }
  void PutFlag();
  // A flag planted before, put back as it stood (a level in progress resumed): no drop, nothing
  // counted.
  void ShowPlantedFlag();
  void RecycleFlag();
  eng::Node* FlagNode() const { return _flag; }
  const std::string& FlagPath() const { return _flagPath; }

  void ShowCanFlag();
  void CancelCanFlag();
  bool IsShowingCanFlag() const { return _showCanFlag; }
  void ShowSelectEffect();
  void DeselectEffect();
  void ClearSelectEff();
  eng::Node* SelectEffect() const { return _selectEffect; }

 private:
  bool IsObstacle() const { return _data && _data->type() == EnumBlockType::obstacle; }
  // The flag's node from the pool, of the character's hand item; true when it was not there yet.
  bool TakeFlagNode();
  bool IsBombTile() const { return _data && _data->type() == EnumBlockType::bomb; }

  eng::Node* _canFlag = nullptr;
  eng::MeshRenderer* _canFlagRenderer = nullptr;
  std::shared_ptr<eng::Material> _canFlagMat, _cantFlagMat;
  eng::Node* _walked = nullptr;
  eng::Material* _walkedMaterial = nullptr;
  eng::Node* _flag = nullptr;
  std::string _flagPath;
  eng::Node* _bomb = nullptr;
  BlockData* _data = nullptr;
  Number* _number = nullptr;
  eng::Node* _selectEffect = nullptr;
  eng::Animator* _selectAnimator = nullptr;
  float _originY = 0;
  bool _showCanFlag = false;
};

}  // namespace Varnok
