/*
 * Dresses a character and plays its animations and sounds. Init finds the model's parts, remembers
 * their original materials and fills a table that leads from an outfit slot to the method handling
 * it. Skin and face swap a material, while head, neck and right weapon swap a pooled model hung on
 * an attachment point. The id worn in each slot is kept in one map, which also tells under which
 * name a model goes back to the pool, so ids and attached models have to change together. Reset
 * takes the accessories off and restores the defaults.
 */
#include "game/characters/Role.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "game/characters/RoleMgr.h"
#include "game/characters/SkinConfig.h"
#include "game/controls/PanelExt.h"
#include "game/core/AudioMgr.h"
#include "game/core/MapNode.h"
#include "game/core/ObjPool.h"
#include "game/core/ResMgr.h"
#include "game/persistence/DbMgr.h"

namespace Varnok {

namespace {
// Paths from the model's root to its attachment points. A point that is not found stays null, and
// the accessory code then records the id without hanging a model.
constexpr const char* kWeaponL = "Root_M/Spine1_M/Chest_M/Scapula_L/Shoulder_L/Elbow_L/Wrist_L/WeaponL_locator";
constexpr const char* kWeaponR = "Root_M/Spine1_M/Chest_M/Scapula_R/Shoulder_R/Elbow_R/Wrist_R/WeaponR_locator";
constexpr const char* kNeck = "Root_M/Spine1_M/Chest_M/Accessories_locator";
constexpr const char* kHead = "Root_M/Spine1_M/Chest_M/Neck_M/Head_M/Head_Accessories_locator";

// Gives the saved column for a slot; a part without a case of its own ends up in the left weapon's
// column.
EnumRoleData ColumnOf(EnumDressPart part) {
  switch (part) {
    case EnumDressPart::Charac: return EnumRoleData::CHARAC;
    case EnumDressPart::skin: return EnumRoleData::SKIN;
    case EnumDressPart::face: return EnumRoleData::FACE;
    case EnumDressPart::head: return EnumRoleData::HEAD;
    case EnumDressPart::neck: return EnumRoleData::NECK;
    case EnumDressPart::weaponR: return EnumRoleData::WEAPONR;
    default: return EnumRoleData::WEAPONL;
  }
}
}  // namespace

void Role::Init() {
  SetParent(MapNode::instance()->PlayersNode);
  AfterWrapNode();
  _animator = _go->GetComponent<eng::Animator>();
  if (eng::Node* f = _tf->Find("Mesh/Face")) _face = f->GetComponent<eng::SkinGroup>();
  if (eng::Node* s = _tf->Find("Mesh/Skin")) _skin = s->GetComponent<eng::SkinGroup>();
  // Taken before any dressing, so that InitParams can put the original look back.
  if (_face) _defaultFace = _face->sharedMaterial();
  if (_skin) _defaultSkin = _skin->sharedMaterial();
  _weaponL = _tf->Find(kWeaponL);
  _weaponR = _tf->Find(kWeaponR);
  _accessoryNeck = _tf->Find(kNeck);
  _accessoryHead = _tf->Find(kHead);
  _dressFunc = {{EnumDressPart::Charac, &Role::UpdateCharac}, {EnumDressPart::skin, &Role::UpdateSkin},
                {EnumDressPart::head, &Role::UpdateHead},     {EnumDressPart::face, &Role::UpdateFace},
                {EnumDressPart::neck, &Role::UpdateNeck},     {EnumDressPart::weaponL, &Role::UpdateWeaponL},
                {EnumDressPart::weaponR, &Role::UpdateWeaponR}};
}

void Role::Reset() {
  BaseObj::Reset();
  pointerDown = nullptr;
  pointerUp = nullptr;
  // The accessories come off while the ids still name the pool entries they came from; InitParams
  // then overwrites those ids.
  RemoveNeck();
  RemoveHead();
  RemoveWeapon();
  InitParams();
  SetDrawnSmall(false);
}

void Role::SetDrawnSmall(bool small) {
  if (!_go) return;
  auto* coarse = _go->GetComponent<eng::CoarseMeshes>();
  // The component is added the first time the character is drawn small, so one that never is does
  // without it.
  if (!coarse && small) coarse = _go->AddComponent<eng::CoarseMeshes>();
  if (coarse) coarse->SetEnabled(small);
  if (_animator) _animator->posedSlowly = small;
}

bool Role::drawnSmall() const {
  auto* coarse = _go ? _go->GetComponent<eng::CoarseMeshes>() : nullptr;
  return coarse && coarse->enabled();
}

PanelExt* Role::GetPannelCls() {
  // A panel once found is kept, while a failed search is repeated on the next call.
  if (!_panel) _panel = _go->GetComponentInParent<PanelExt>();
  return _panel;
}

eng::Node* Role::GetPannel() {
  PanelExt* p = GetPannelCls();
  return p ? p->node() : nullptr;
}

void Role::SetPannelScale(eng::Vec3 scale) {
  if (PanelExt* p = GetPannelCls()) p->SetScale(scale);
}

void Role::InitUIObj() {
  // The character may have moved to another panel since the last call, so the remembered one is
  // dropped.
  _panel = nullptr;
  PanelExt* p = GetPannelCls();
  if (!p) return;
  // The handler is looked up when the event arrives, so one set later, or cleared by Reset, takes
  // effect without connecting again.
  p->pointerDown = [this](eng::PointerEventData&) {
    if (pointerDown) pointerDown();
  };
  p->pointerUp = [this](eng::PointerEventData&) {
    if (pointerUp) pointerUp();
  };
}

void Role::InitParams() {
  if (_skin && _defaultSkin) _skin->SetSharedMaterial(_defaultSkin);
  if (_face && _defaultFace) _face->SetSharedMaterial(_defaultFace);
  isLive = true;
  isAnim = false;
  RoleMgr::Instance().SetAsDefaultDressId(_dressIds);
}

void Role::AfterWrapNode() {
  _tf->SetLocalPosition({0, offsetY, 0});
  _tf->SetLocalScale({1.5f, 1.5f, 1.5f});
}

// Transforms each vertex of the visible parts on every call, so the cost grows with the mesh. With
// nothing visible the start value 1e9 is left, and the node's own height is returned.
float Role::FeetY() const {
  float low = 1e9f;
  for (eng::SkinGroup* g : {_skin, _face}) {
    if (!g) continue;
    for (eng::MeshRenderer* r : g->Renderers()) {
      if (!r->mesh() || !r->node()->activeInHierarchy()) continue;
      eng::Mat4 m = r->node()->localToWorldMatrix();
      for (const eng::Vec3& v : r->mesh()->positions) low = std::min(low, m.MultiplyPoint(v).y);
    }
  }
  return low < 1e9f ? low : _tf->position().y;
}

void Role::UpdateAllDress(const std::map<EnumDressPart, int>& dressIds, bool insertDB) {
  for (const auto& [part, id] : dressIds) ExcuteDressFunc(part, id, insertDB);
}

void Role::ExcuteDressFunc(EnumDressPart part, int id, bool insertDB) {
  // An id of -1 means no choice for this slot, which keeps what it wears.
  if (id == -1) return;
  for (const auto& [slot, fn] : _dressFunc)
    if (slot == part) {
      (this->*fn)(id, insertDB);
      return;
    }
}

// Asking for a slot that was never set adds it with -1, so this read can enlarge the map that
// GetDressIds hands out.
int Role::GetDressId(EnumDressPart part) {
  auto it = _dressIds.find(part);
  if (it == _dressIds.end()) it = _dressIds.emplace(part, -1).first;
  return it->second;
}

void Role::UpdateCharac(int id, bool insertDB) {
  if (insertDB) {
    SetDressId(EnumDressPart::Charac, id);
    DbMgr::Instance().SetMyRoleData(EnumRoleData::CHARAC, id);
  } else if (GetDressId(EnumDressPart::Charac) != id) {
    SetDressId(EnumDressPart::Charac, id);
  }
}

void Role::UpdateMaterialSlot(EnumDressPart part, int id, bool insertDB) {
  // Wearing the same id again is skipped unless it must be saved. Id 0 is let through because
  // InitParams records 0 without applying the item listed under it: with face 3 on, asking for 3
  // returns here, asking for 0 goes on.
  if (!insertDB && id != 0 && id == GetDressId(part)) return;
  id = std::max(id, 0);
  // Skins are listed under the character's own name, faces in one list shared by all characters.
  // An id without an entry keeps the present material but is still recorded.
  const SkinSub* item = part == EnumDressPart::skin ? SkinConfig::GetItem(GetName(), id) : SkinConfig::GetItem("face", id);
  SetDressId(part, id);
  eng::SkinGroup* mesh = part == EnumDressPart::skin ? _skin : _face;
  if (item && mesh) mesh->SetSharedMaterial(ResMgr::Instance().GetMatLoadRes(item->name));
  if (insertDB) DbMgr::Instance().SetMyRoleData(ColumnOf(part), id);
}

void Role::UpdateSkin(int id, bool insertDB) { UpdateMaterialSlot(EnumDressPart::skin, id, insertDB); }
void Role::UpdateFace(int id, bool insertDB) { UpdateMaterialSlot(EnumDressPart::face, id, insertDB); }

void Role::UpdateAccessorySlot(EnumDressPart part, EnumDressPart list, eng::Node* point, int id, bool insertDB) {
  // Id 0 is not skipped: after Reset the slot reads 0 with no model attached, so the model for 0
  // still has to be hung.
  if (!insertDB && id != 0 && id == GetDressId(part)) return;
  // Removal needs the old id to return the old model and leaves the default id behind, so the new
  // id is set after it.
  RemoveAccessories(list, part, point);
  SetDressId(part, id);
  UpdateAccessories(list, id, point);
  if (insertDB) DbMgr::Instance().SetMyRoleData(ColumnOf(part), id);
}

void Role::UpdateHead(int id, bool insertDB) {
  UpdateAccessorySlot(EnumDressPart::head, EnumDressPart::head, _accessoryHead, id, insertDB);
}
void Role::UpdateNeck(int id, bool insertDB) {
  UpdateAccessorySlot(EnumDressPart::neck, EnumDressPart::neck, _accessoryNeck, id, insertDB);
}
void Role::UpdateWeaponR(int id, bool insertDB) {
  UpdateAccessorySlot(EnumDressPart::weaponR, EnumDressPart::weapon, _weaponR, id, insertDB);
}

void Role::UpdateAccessories(EnumDressPart configName, int id, eng::Node* parent) {
  const auto* list = AccessoryConfig::GetItems(configName);
  if (!list || !parent) return;
  const AccessorySub& item = list->at(static_cast<size_t>(std::max(0, id)));
  eng::Node* n = ObjPool::Instance().PopItem(item.name);
  n->SetParent(parent, false);
  // A pooled model may still carry an earlier placement, so it is set squarely on the attachment
  // point.
  n->SetLocalPosition({0, 0, 0});
  n->SetLocalScale({1, 1, 1});
  n->SetLocalEulerAngles({0, 0, 0});
}

// Returns the worn model to the pool under the name its id stands for. The first child of the
// point is taken to be that model, so nothing else should be hung there.
void Role::RemoveAccessories(EnumDressPart configName, EnumDressPart part, eng::Node* parent) {
  int k = GetDressId(part);
  if (k < 0) return;
  // From here on only k holds the worn id, which the pool name below depends on.
  SetDressId(part, RoleMgr::Instance().GetDefaultDressId(part));
  if (!parent || parent->childCount() == 0) return;
  const auto* list = AccessoryConfig::GetItems(configName);
  if (!list) return;
  ObjPool::Instance().PushItem(list->at(static_cast<size_t>(k)).name, parent->GetChild(0));
}

void Role::RemoveHead() { RemoveAccessories(EnumDressPart::head, _accessoryHead); }
void Role::RemoveNeck() { RemoveAccessories(EnumDressPart::neck, _accessoryNeck); }
void Role::RemoveWeaponR() { RemoveAccessories(EnumDressPart::weapon, EnumDressPart::weaponR, _weaponR); }
void Role::RemoveWeaponL() { RemoveAccessories(EnumDressPart::weapon, EnumDressPart::weaponL, _weaponL); }
void Role::RemoveWeapon() {
  RemoveWeaponR();
  RemoveWeaponL();
}

std::string Role::GetAccessoryCopyPath(EnumDressPart part, int id) {
  const auto* list = AccessoryConfig::GetItems(part);
  if (!list) return {};
  return list->at(static_cast<size_t>(id)).name;
}

// The character's sounds share channel 0: a new step, win or fall cuts the previous one short.
void Role::PlaySound(const char* clip) {
  if (AudioMgr* audio = AudioMgr::Instance()) audio->Play(clip, 0, AudioMode::now);
}

void Role::PlayWalk(roleDir dir) {
  if (_animator) _animator->Play("Run");
  PlaySound("run");
  // The heading comes from the number behind the direction: a value of 1 turns the character to 90
  // degrees. Reordering roleDir would make it face the wrong way.
  SetRotation({0, static_cast<float>(static_cast<int>(dir) * 90), 0});
}

void Role::PlayIdle() {
  if (_animator) _animator->Play("Idle");
}

void Role::PlayWin() {
  if (_animator) _animator->Play("Victory");
  PlaySound("audio_success");
  TweenRotation({0, 180, 0}, 0.6f);
  // RoleMove ignores swipes from now on, until InitParams makes the character live again.
  isLive = false;
}

void Role::PlayDead() {
  if (_animator) _animator->Play("Die1");
  PlaySound("audio_fail");
  isLive = false;
}

}  // namespace Varnok
