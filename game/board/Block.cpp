/*
 * Draws one board tile from its record and passes walked and flagged changes on to the board
 * model. The digit, bomb marker, flag and selection effect are borrowed from pools: each pointer
 * is null while nothing is held and is nulled again when the item goes back. Awake has to run
 * first, because it finds the child nodes and the resting height that the other methods work from.
 */
#include "game/board/Block.h"

#include "engine/anim/Tween.h"

#include "game/board/BoardPlayer.h"
#include "game/board/InfiniteChanllenge.h"
#include "game/core/EventMgr.h"
#include "game/core/MapNode.h"
#include "game/core/ObjPool.h"
#include "game/core/ResMgr.h"

namespace Varnok {

void Block::Awake() {
  BaseObj::Awake();
  _canFlag = _tf->Find("UIBlock/canFlag");
  _walked = _tf->Find("UIBlock/walked");
  if (_walked)
    if (auto* r = _walked->GetComponent<eng::MeshRenderer>()) _walkedMaterial = &r->material();
  _canFlagMat = ResMgr::Instance().GetMatLoadRes("BlockCanFlag");
  _cantFlagMat = ResMgr::Instance().GetMatLoadRes("BlockCantFlag");
  if (_canFlag) _canFlagRenderer = _canFlag->GetComponent<eng::MeshRenderer>();
  // Sink and Raise set the height from this stored value instead of adding to the current one, so
  // repeated calls do not drift.
  _originY = _tf->localPosition().y;
}

void Block::Init() { SetParent(MapNode::instance()->BlocksNode); }

void Block::Reset() {
  BaseObj::Reset();
  if (_walked) _walked->SetActive(false);
  if (_data) {
    _data->Reset();
    // The pool may hand this record to another tile, so the tile must not keep pointing at it.
    _data = nullptr;
  }
  ClearNumber();
  RecycleFlag();
}

// ---- walked mark ----

void Block::Sink(bool isSink) {
  if (!_walked) return;
  // Only a real sink marks the cell walked; Sink(false) shows the mark at resting height and
  // leaves the model alone.
  if (isSink && _data) _data->board().MarkWalked(_data->pos);
  eng::Vec3 p = _tf->localPosition();
  p.y = isSink ? _originY + Consts::blockSink : _originY;
  _tf->SetLocalPosition(p);
  _walked->SetActive(true);
  if (!isSink && _walkedMaterial) _walkedMaterial->color = {1, 1, 1, 0.118f};
}

void Block::Raise() {
  if (!_walked) return;
  eng::Vec3 p = _tf->localPosition();
  p.y = _originY;
  _tf->SetLocalPosition(p);
  if (_walkedMaterial) _walkedMaterial->color = {1, 1, 1, 0.118f};
}

bool Block::IsSink() const { return _walked && _data && _data->walked(); }

float Block::TopY() const { return _tf->position().y; }
// Swaps the current local height for the resting one: world y 7, local y 1.5 and _originY 2 give
// 7.5.
float Block::RestTopY() const { return _tf->position().y + _originY - _tf->localPosition().y; }
float Block::WalkedTopY() const { return RestTopY() + (_walked ? Consts::blockSink : 0.0f); }

void Block::MarkDeath() {
  if (_walkedMaterial) _walkedMaterial->color = {1, 0, 0, 0.392f};
}

// ---- numbers ----

void Block::UpdateOutlook(int surroundBombs) {
  if (IsSink()) {
    ClearNumber();
    return;
  }
  // A digit that still fits is kept. With 2 shown and a count of 3, the 2 goes back to the pool
  // and a 3 is taken below; an obstacle ends up with none.
  if (IsObstacle() || (_number && _number->id != surroundBombs)) ClearNumber();
  if (IsObstacle() || _number) return;
  _number = NumMgr::Instance().Pop(surroundBombs);
  _number->trans->SetParent(_tf, true);
  _number->trans->SetLocalPosition({0, 0, 0});
  _number->trans->SetEulerAngles({0, 0, 0});
}

void Block::ShowNumber(bool isShow) {
  if (_number) _number->obj->SetActive(isShow);
}

void Block::ClearNumber() {
  if (_number) {
    NumMgr::Instance().Push(_number);
    _number = nullptr;
  }
  // _number is already null here, so the ShowNumber(true) inside cannot switch on a digit that was
  // just returned.
  ClearBombShow();
}

// ---- bomb marker ----

void Block::ShowBomb() {
  if (!IsBombTile()) {
    ClearBombShow();
    return;
  }
  if (_bomb) return;
  _bomb = ObjPool::Instance().PopItem(EnumsPrefab::Bomb);
  _bomb->SetParent(_tf->Find("UIBlock"), false);
  _bomb->SetLocalPosition({0, 1, 0});
  _bomb->SetLocalScale({0.7f, 0.7f, 0.7f});
  _bomb->SetLocalEulerAngles({-30, 200, 10});
  // The digit is hidden but still held, so ClearBombShow can bring the same one back.
  ShowNumber(false);
}

void Block::ClearBombShow() {
  if (!_bomb) return;
  ObjPool::Instance().PushItem(EnumsPrefab::Bomb, _bomb);
  _bomb = nullptr;
  ShowNumber(true);
}

// ---- flags ----

bool Block::HavePeople() const {
  BoardPlayer* player = BoardPlayer::Instance();
  if (!player || !player->HasPlayer() || !_data) return false;
  return player->PlayerCell() == _data->pos;
}

bool Block::CanFlag() const { return !IsFlag() && !HavePeople() && _showCanFlag && !IsObstacle(); }

bool Block::TakeFlagNode() {
  if (_flag) return false;
  BoardPlayer* player = BoardPlayer::Instance();
  int id = player ? player->PlayerFlagId() : -1;
  // The path is remembered because RecycleFlag must return the node under the name it was taken
  // with, even if the character's flag has changed since.
  _flagPath = id < 0 ? std::string(_defaultFlagPath) : player->FlagTemplate(id);
  _flag = ObjPool::Instance().PopItem(_flagPath);
  _flag->SetParent(_tf, false);
  _flag->SetLocalEulerAngles({90, 0, 0});
  _flag->SetLocalScale({2, 2, 2});
  _flag->SetLocalPosition({0, 1.5f, 0});
  return true;
}

void Block::PutFlag() {
  BoardPlayer* player = BoardPlayer::Instance();
  if (!player || player->PlayerTools() <= 0 || IsObstacle()) return;
  bool firstOnBomb = false;
  if (TakeFlagNode()) {
    // It drops in from above and bounces into the ground.
    _flag->SetLocalPosition({0, 2.3f, 0});
    auto& tweens = eng::TweenMgr::Of(eng::World::Current());
    // Ends any tween still running on this pooled node, which would otherwise compete with the
    // drop from 2.3 to 1.5.
    tweens.Kill(_flag);
    tweens.LocalMove(_flag, {0, 1.5f, 0}, 0.35f).SetEase(eng::Ease::OutBounce);
    firstOnBomb = IsBombTile();
  }
  _flag->SetActive(true);
  _data->board().PlantFlag(_data->pos);
  ClearNumber();
  // The flag leaves the character's hand as it lands: whoever hears of it sees the flags left.
  player->UseTool();
  EventMgr::Instance().Broadcast(EventDefines::FlagPlanted,
                                 {eng::Value(firstOnBomb), eng::Value(InfiniteChanllenge::Instance().isInInfinite)});
}

void Block::ShowPlantedFlag() {
  if (IsObstacle() || !_data) return;
  // Leaves a new flag at its resting height of 1.5, so no tween is needed.
  TakeFlagNode();
  _flag->SetActive(true);
  _data->board().PlantFlag(_data->pos);
  ClearNumber();
}

void Block::RecycleFlag() {
  if (!_flag) return;
  ObjPool::Instance().PushItem(_flagPath, _flag);
  _flag = nullptr;
}

// ---- can-flag mark and selection effect ----

void Block::ShowCanFlag() {
  if (!_canFlag) return;
  _canFlag->SetActive(true);
  // Set before the material is chosen: CanFlag() requires it, and would otherwise answer false for
  // a tile that can take a flag.
  _showCanFlag = true;
  if (_canFlagRenderer) _canFlagRenderer->SetSharedMaterial(CanFlag() ? _canFlagMat : _cantFlagMat);
}

void Block::CancelCanFlag() {
  if (!_canFlag) return;
  _showCanFlag = false;
  _canFlag->SetActive(false);
}

void Block::ShowSelectEffect() {
  if (!CanFlag()) return;
  // The effect is taken from the pool once and replayed on later selections; DeselectEffect only
  // plays its closing animation, and ClearSelectEff gives the node back.
  if (!_selectEffect) {
    _selectEffect = ObjPool::Instance().PopItem(EnumsPrefab::Xuanze);
    _selectEffect->SetParent(_tf, false);
    _selectEffect->SetLocalPosition({0, 1.01f, 0});
    _selectAnimator = _selectEffect->GetComponentInChildren<eng::Animator>(true);
  }
  if (_selectAnimator) _selectAnimator->Play("select");
}

void Block::DeselectEffect() {
  if (_selectEffect && _selectAnimator) _selectAnimator->Play("deselect");
}

void Block::ClearSelectEff() {
  if (!_selectEffect) return;
  ObjPool::Instance().PushItem(EnumsPrefab::Xuanze, _selectEffect);
  _selectEffect = nullptr;
  // The animator belongs to the returned node, so its pointer is dropped too.
  _selectAnimator = nullptr;
}

}  // namespace Varnok
