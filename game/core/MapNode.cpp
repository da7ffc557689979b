/*
 * Registers the scene root in a per-world slot, looks up the container nodes and then opens the
 * loading screen. Awake fills the slot and the node pointers first, because code that runs while a
 * screen opens may reach them through instance().
 */
#include "game/core/MapNode.h"

#include "engine/core/World.h"
#include "game/core/BackKey.h"
#include "game/core/Consts.h"
#include "game/core/UIMgr.h"

namespace Varnok {

namespace {
struct MapNodeSlot {
  MapNode* instance = nullptr;
  bool opensLoadUI = true;
};
}  // namespace

MapNode* MapNode::instance() { return eng::World::Current().Single<MapNodeSlot>().instance; }

void MapNode::Awake() {
  world().Single<MapNodeSlot>().instance = this;
  InitNodes();
  AttachBackKey(world());
  if (!world().Single<MapNodeSlot>().opensLoadUI) return;
  if (auto* load = UIMgr::Instance().Open(EnumsUI::LoadUI)) load->SetSortingOrder(Consts::LoadUIOrder);
}

void MapNode::SetOpensLoadUI(bool opens) { eng::World::Current().Single<MapNodeSlot>().opensLoadUI = opens; }

void MapNode::OnDestroy() {
  auto& slot = world().Single<MapNodeSlot>();
  // A newer root may already have taken the slot, so a root clears it only while it is still
  // registered.
  if (slot.instance == this) slot.instance = nullptr;
}

void MapNode::InitNodes() {
  auto& w = world();
  BlocksNode = w.FindActive("Blocks");
  PlayersNode = w.FindActive("Players");
  UIObjPool = w.FindActive("UIObjPool");
  ObjPool = w.FindActive("ObjPool");
  DragNode = w.FindActive("DragNode");
}

}  // namespace Varnok
