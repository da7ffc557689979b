/*
 * Lets the player drag a flag from the HUD slot onto a tile and plant it there. One picture,
 * borrowed from the pool and kept for reuse, follows the finger, while a ray from the main camera
 * finds the tile below. Beginning a drag decides whether it is active; moves and the release do
 * nothing otherwise. The release picks its tile afresh, so the highlight seen while dragging is
 * feedback and does not choose where the flag goes.
 */
#include "game/characters/DragMgr.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/AudioMgr.h"
#include "game/core/EventMgr.h"
#include "game/core/MapNode.h"
#include "game/core/ObjPool.h"

namespace Varnok {

DragMgr& DragMgr::Instance() {
  // The manager belongs to the current world, so its picture is made on the first access there.
  auto& mgr = eng::World::Current().Single<DragMgr>();
  if (!mgr._dragPic) mgr.Create();
  return mgr;
}

void DragMgr::Create() {
  _dragPic = ObjPool::Instance().PopItem(EnumsUI::DragPic);
  _dragTrans = _dragPic;
  _dragRecTrans = _dragPic->GetComponent<eng::RectTransform>();
  _img = _dragPic->GetComponent<eng::Image>();
  _dragPic->SetParent(MapNode::instance()->DragNode, false);
  _dragPic->SetActive(false);
  if (_img) _img->raycastTarget = false;
}

void DragMgr::SetPos(eng::Vec2 pos) {
  // The canvas is found through the picture's parents, so SetParent has to come before SetPos, as
  // it does in OnBeginDrag.
  const eng::Canvas* canvas = _dragRecTrans ? _dragRecTrans->rootCanvas() : nullptr;
  if (!canvas) return;
  // UI nodes are placed in canvas units through their parents: the pointer goes into the
  // parent's own space and the layout adopts it as the picture's anchored position.
  eng::Vec2 c = canvas->ScreenToCanvas(pos);
  eng::Vec3 local{c.x, c.y, 0};
  if (auto* parent = _dragTrans->parent() ? _dragTrans->parent()->GetComponent<eng::RectTransform>() : nullptr)
    local = parent->LocalToCanvasMatrix().Inverse().MultiplyPoint(local);
  _dragTrans->SetLocalPosition({local.x, local.y, _dragTrans->localPosition().z});
}

void DragMgr::SetParent(eng::Node* parent) { _dragTrans->SetParent(parent, false); }

void DragMgr::UpdateImage(eng::Image* img) {
  _dragPic->SetActive(true);
  if (_img && img) _img->SetSprite(img->sprite());
}

// The picture is hidden and parked, not given back to the pool, so the next drag reuses it.
void DragMgr::Recycle() {
  _dragTrans->SetParent(MapNode::instance()->DragNode, false);
  _dragTrans->SetLocalPosition({0, 0, 0});
  if (_dragRecTrans) _dragRecTrans->SetAnchoredPosition({0, 0});
  _dragPic->SetActive(false);
}

void DragExt::Awake() { _image = node()->GetComponent<eng::Image>(); }

Block* DragExt::PickBlock(eng::Vec2 screen) {
  CameraMgr* cam = CameraMgr::Instance();
  if (!cam || !cam->camera()) return nullptr;
  eng::Vec2 size = eng::World::Current().input().screenSize();
  // A screen without size would make the divisions below divide by zero.
  if (size.x <= 0 || size.y <= 0) return nullptr;
  eng::Vec3 origin, dir;
  cam->camera()->ViewportRay({screen.x / size.x, screen.y / size.y}, size.x / size.y, origin, dir);
  eng::BoxCollider* hit = eng::RaycastScene(eng::World::Current(), origin, dir);
  // The collider may sit on a child of the tile, so the Block is looked for up the parents.
  return hit ? hit->node()->GetComponentInParent<Block>() : nullptr;
}

void DragExt::OnBeginDrag(eng::PointerEventData& e) {
  // Cleared before the flags are counted, so a refused drag clears it too.
  if (CameraMgr* cam = CameraMgr::Instance()) cam->canMove = false;
  Role* role = RoleMgr::Instance().GetMyRole();
  _active = role && role->GetTools() > 0;
  if (!_active) {
    eng::Log("Tool not enough");
    Refuse();
    return;
  }
  BlockMgr::Instance().ShowCanFlag();
  auto& drag = DragMgr::Instance();
  drag.SetParent(node());
  drag.SetPos(e.position);
  drag.UpdateImage(_image);
}

void DragExt::OnDrag(eng::PointerEventData& e) {
  if (!_active) return;
  DragMgr::Instance().SetPos(e.position);
  Block* b = PickBlock(e.position);
  // Staying on the selected tile must not restart its effect. Where the ray finds no tile, the
  // last selection stays lit.
  if (!b || !b->GetData() || (!list.empty() && list.front() == b)) return;
  for (Block* old : list) old->DeselectEffect();
  list.clear();
  if (b->CanFlag()) {
    b->ShowSelectEffect();
    list.push_back(b);
    if (std::find(listEff.begin(), listEff.end(), b) == listEff.end()) listEff.push_back(b);
  }
}

void DragExt::OnEndDrag(eng::PointerEventData& e) {
  if (!_active) return;
  _active = false;
  DragMgr::Instance().Recycle();
  // Covers tiles the finger has already left, not just the one still selected.
  for (Block* b : listEff) b->ClearSelectEff();
  listEff.clear();
  list.clear();
  Block* b = PickBlock(e.position);
  // A release over no tile ends the drag silently; only a tile that cannot take a flag gets the
  // refusal.
  if (b && b->GetData() && b->CanFlag()) {
    b->PutFlag();
    EventMgr::Instance().Broadcast(EventDefines::UpdateTool);
    if (AudioMgr* audio = AudioMgr::Instance()) audio->Play("flag_plant", kFeedbackChannel);
  } else if (b && b->GetData()) {
    Refuse();  // out of reach, already flagged, a rock or the character's own tile
  }
  BlockMgr::Instance().CancelCanFlag();
}

void DragExt::Refuse() {
  if (AudioMgr* audio = AudioMgr::Instance()) audio->Play("flag_refuse", kFeedbackChannel);
  // A short side-to-side shake of the slot that dies away and ends where it started.
  eng::Node* slot = node();
  auto& tweens = eng::TweenMgr::Of(world());
  // The rest position is read only when no shake was running. A refusal during a shake would
  // otherwise store a displaced position, and the slot would creep sideways.
  if (tweens.Kill(slot) == 0) _restPos = slot->localPosition();
  slot->SetLocalPosition(_restPos);
  eng::Vec3 rest = _restPos;
  tweens.Custom(slot, 0.4f, [slot, rest](float t) {
    // Four full swings in 0.4 s, each 0.1 s long. The first peak, at t = 1/16, is 14 * 15/16,
    // about 13 units; at t = 1 the factor is 0.
    float dx = 14.0f * std::sin(t * 6.2831853f * 4) * (1 - t);
    slot->SetLocalPosition({rest.x + dx, rest.y, rest.z});
  }).SetEase(eng::Ease::Linear);
}

}  // namespace Varnok
