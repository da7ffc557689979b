// A character on its scene node: play state (alive, stepping, board position, flags left), one
// outfit id per slot, and the model parts the outfit is applied to.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/render/RenderComponents.h"
#include "game/board/Cell.h"
#include "game/core/BaseObj.h"
#include "game/core/Consts.h"

namespace Varnok {

class PanelExt;

class Role : public BaseObj {
 public:
  // The model's feet are at its origin, so the character's node sits on the tile's top face.
  static constexpr float offsetY = 0.0f;

  void Init() override;
  void Reset() override;
  // Connects the character to the canvas panel it is shown in (lists on screens).
  void InitUIObj() override;

  void InitParams();
  void InitPos(Cell p) { pos = p; }
  void AfterWrapNode();

  // Dressing. `dressIds` is applied in the map's order.
  void UpdateAllDress(const std::map<EnumDressPart, int>& dressIds, bool insertDB);
  void ExcuteDressFunc(EnumDressPart part, int id, bool insertDB);
  void UpdateCharac(int id, bool insertDB);
  void UpdateSkin(int id, bool insertDB);
  void UpdateFace(int id, bool insertDB);
  void UpdateHead(int id, bool insertDB);
  void UpdateNeck(int id, bool insertDB);
  void UpdateWeaponR(int id, bool insertDB);
  void UpdateWeaponL(int id, bool insertDB) {}
  void UpdateAccessories(EnumDressPart configName, int id, eng::Node* parent);
  void RemoveAccessories(EnumDressPart configName, EnumDressPart part, eng::Node* parent);
  void RemoveAccessories(EnumDressPart part, eng::Node* parent) { RemoveAccessories(part, part, parent); }
  void RemoveHead();
  void RemoveNeck();
  void RemoveWeaponR();
  void RemoveWeaponL();
  void RemoveWeapon();
  static std::string GetAccessoryCopyPath(EnumDressPart part, int id);

  void SetDressId(EnumDressPart part, int id) { _dressIds[part] = id; }
  int GetDressId(EnumDressPart part);
  std::map<EnumDressPart, int>& GetDressIds() { return _dressIds; }

  void PlayWalk(roleDir dir);
  void PlayIdle();
  void PlayWin();
  void PlayDead();

  void SetTools(int num) { _tools = num; }
  int GetTools() const { return _tools; }
  void MinusTools() { _tools = _tools > 0 ? _tools - 1 : 0; }
  // The lowest point of the body in world y: the lowest vertex of its visible parts.
  float FeetY() const;
  // Shown a few dozen pixels tall (on a card of a list, in a small picture): drawn from its
  // parts' coarse copies, which look the same there for about half the triangles, and posed every
  // other idle frame (Animator::posedSlowly). A character back in its pool is drawn in full again.
  void SetDrawnSmall(bool small);
  bool drawnSmall() const;


  bool isLive = true;
  bool isAnim = false;
  Cell pos{0, -1};
  bool hasPos = false;  // false while fresh from the pool

  void SetPointerDown(std::function<void()> f) { pointerDown = std::move(f); }
  void SetPointerUp(std::function<void()> f) { pointerUp = std::move(f); }
  eng::Node* GetPannel();
  PanelExt* GetPannelCls();
  void SetPannelScale(eng::Vec3 scale);
  std::function<void()> pointerDown, pointerUp;

  eng::Node* weaponLPoint() const { return _weaponL; }
  eng::Node* weaponRPoint() const { return _weaponR; }
  eng::Node* neckPoint() const { return _accessoryNeck; }
  eng::Node* headPoint() const { return _accessoryHead; }
  eng::SkinGroup* skinMesh() const { return _skin; }
  eng::SkinGroup* faceMesh() const { return _face; }

 private:
  using DressFunc = void (Role::*)(int, bool);
  void UpdateMaterialSlot(EnumDressPart part, int id, bool insertDB);
  void UpdateAccessorySlot(EnumDressPart part, EnumDressPart list, eng::Node* point, int id, bool insertDB);
  void PlaySound(const char* clip);

  int _tools = 0;
  std::map<EnumDressPart, int> _dressIds;
  std::vector<std::pair<EnumDressPart, DressFunc>> _dressFunc;
  eng::Animator* _animator = nullptr;
  eng::SkinGroup* _skin = nullptr;
  eng::SkinGroup* _face = nullptr;
  std::shared_ptr<eng::Material> _defaultSkin, _defaultFace;
  eng::Node* _weaponL = nullptr;
  eng::Node* _weaponR = nullptr;
  eng::Node* _accessoryNeck = nullptr;
  eng::Node* _accessoryHead = nullptr;
  PanelExt* _panel = nullptr;
};

}  // namespace Varnok
