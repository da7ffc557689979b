/*
 * Opens screens by name and tracks their nodes in two maps, _loadedPool for open screens and
 * _uiPool for closed ones awaiting reuse. A normal close hides the node and moves it from the
 * first to the second, while disposing destroys the open ones. The event bus's filter asks for the
 * count in _loadedPool, so a screen passes it only after AfterOpen has registered it. Small UI
 * objects are pooled apart from the screens, together with the panels that wrap them.
 */
#include "game/core/UIMgr.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "game/core/EventMgr.h"
#include "game/core/MapNode.h"
#include "game/core/ResMgr.h"

namespace Varnok {

UIMgr::UIMgr() : _bus(&EventMgr::Instance()) {
  _bus->SetScreenFilter([this](std::string_view screen) { return GetUICounts(screen) > 0; });
}

// The filter captures this manager, so it must be gone from the bus before the manager is.
UIMgr::~UIMgr() { _bus->SetScreenFilter(nullptr); }

BaseUI* UIMgr::OpenScreen(const std::string& name, const eng::Params& param) {
  auto& reuse = ListOf(_uiPool, name);
  eng::Node* node = nullptr;
  BaseUI* ui = nullptr;
  if (reuse.empty()) {
    auto tpl = ResMgr::Instance().GetUILoadRes(name);
    if (!tpl) {
      eng::Log("UIMgr: no template for screen \"", name, "\"");
      return nullptr;
    }
    auto& world = eng::World::Current();
    node = world.Instantiate(tpl.get());  // creates the screen object: its OnInit runs here
    ui = node->GetComponent<BaseUI>();
    if (!ui) {
      eng::Log("UIMgr: template \"", name, "\" has no screen component");
      world.Destroy(node);
      return nullptr;
    }
    // OnOpen runs before AfterOpen, so at that point the screen is not yet counted as open and has
    // not received its new sorting order. OnAfterOpen can rely on both.
    ui->OnOpen(param);
    WrapNode(node);
  } else {
    node = reuse.front();
    node->SetActive(true);
    reuse.erase(reuse.begin());
    ui = node->GetComponent<BaseUI>();
    ui->OnOpen(param);
  }
  AfterOpen(node, ui, name);
  ui->OnAfterOpen(param);
  return ui;
}

void UIMgr::AfterOpen(eng::Node* node, BaseUI* ui, const std::string& name) {
  ListOf(_loadedPool, name).push_back(node);
  // The counter is never lowered: the first screen gets 1, the next 2, and a reopened screen gets
  // a new number instead of its old one.
  ui->SetSortingOrder(_sortOrder + 1);
  ++_sortOrder;
}

void UIMgr::Close(const std::string& name, eng::Node* obj, bool isDispose) {
  if (isDispose) {
    auto it = _loadedPool.find(name);
    if (it == _loadedPool.end()) return;
    // Closed screens of the name stay in _uiPool and can still be reused.
    auto& open = it->second;
    while (!open.empty()) {
      eng::Node* n = open.back();
      if (auto* ui = n->GetComponent<BaseUI>()) ui->OnDispose();
      open.pop_back();
      eng::World::Current().Destroy(n);
    }
    return;
  }
  if (!obj) return;
  auto& reuse = ListOf(_uiPool, name);
  // A screen closed twice must not be handed out twice.
  if (std::find(reuse.begin(), reuse.end(), obj) != reuse.end()) return;
  obj->SetActive(false);
  reuse.push_back(obj);
  auto& open = ListOf(_loadedPool, name);
  if (auto it = std::find(open.begin(), open.end(), obj); it != open.end()) open.erase(it);
  // OnClose comes last, when the screen is already hidden, no longer counted as open and ready for
  // reuse.
  if (auto* ui = obj->GetComponent<BaseUI>()) ui->OnClose();
}

int UIMgr::GetUICounts(std::string_view uiName) const {
  auto it = _loadedPool.find(uiName);
  return it == _loadedPool.end() ? 0 : static_cast<int>(it->second.size());
}

int UIMgr::GetUICounts(bool includeMainUI) const {
  int n = 0;
  for (auto& [name, open] : _loadedPool) {
    if (!includeMainUI && (name == EnumsUI::MainUI || name == EnumsUI::TopUI)) continue;
    n += static_cast<int>(open.size());
  }
  return n;
}

void UIMgr::WrapNode(eng::Node* node) {
  if (!_uiNode) {
    auto tpl = ResMgr::Instance().GetUILoadRes(EnumsUI::Node);
    if (!tpl) throw std::runtime_error("the UI root template \"UINode\" is missing from the built-in UI resources");
    _uiNode = eng::World::Current().Instantiate(tpl.get());
    _uiNodeTrans = _uiNode;
  }
  node->SetParent(_uiNodeTrans, false);
}

eng::Node* UIMgr::WrapCanvas(eng::Node* obj) {
  eng::Node* panel = ObjPool::Instance().PopItem(EnumsUI::Panel);
  obj->SetParent(panel, false);
  return panel;
}

eng::Node* UIMgr::PopUIObj(const std::string& poolName) {
  // The list holds the objects themselves here, while the typed PopUIObj takes panels from it, so
  // a pool name belongs to one of the two forms.
  auto& list = ListOf(_wrapCanvasObjPool, poolName);
  if (list.empty()) {
    eng::Node* obj = ObjPool::Instance().PopItem(poolName);
    WrapCanvas(obj);
    return obj;
  }
  eng::Node* obj = list.pop_front();
  // Parking hid the panel, not the object inside it, so the panel is what has to be shown again.
  if (obj->parent()) obj->parent()->SetActive(true);
  return obj;
}

namespace {
// Hides a panel and parks it under the map's UI object pool.
void ParkPanel(eng::Node* panel) {
  panel->SetActive(false);
  // Without a scene root the panel is still hidden but keeps its present parent.
  if (MapNode* map = MapNode::instance(); map && map->UIObjPool) panel->SetParent(map->UIObjPool);
}
}  // namespace

void UIMgr::PushUIObj(const std::string& poolName, eng::Node* obj) {
  if (!obj) return;
  auto& list = ListOf(_wrapCanvasObjPool, poolName);
  if (list.contains(obj)) return;  // pushed twice: parked once
  ParkPanel(obj->parent() ? obj->parent() : obj);
  list.push_back(obj);
}

void UIMgr::PushUIObj(BaseObj* objCls, eng::Node* panel) {
  if (!objCls) return;
  if (!panel) panel = objCls->GetObject()->parent();
  if (!panel) panel = objCls->GetObject();
  auto& list = ListOf(_wrapCanvasObjPool, objCls->GetPath());
  // Tested before Reset, so that an object whose panel is already parked is not reset a second
  // time.
  if (list.contains(panel)) return;
  objCls->Reset();
  ParkPanel(panel);
  list.push_back(panel);
}

std::vector<UIMgr::OpenEntry> UIMgr::OpenScreens() const {
  std::vector<OpenEntry> out;
  for (auto& [name, open] : _loadedPool)
    for (eng::Node* n : open) {
      auto* ui = n->GetComponent<BaseUI>();
      out.push_back({name, ui ? ui->GetSortingOrder() : 0, n});
    }
  // Screens with equal orders keep the map's name order and, within one name, their opening order.
  std::stable_sort(out.begin(), out.end(), [](const OpenEntry& a, const OpenEntry& b) { return a.order < b.order; });
  return out;
}

size_t UIMgr::ReuseCount(std::string_view name) const {
  auto it = _uiPool.find(name);
  return it == _uiPool.end() ? 0 : it->second.size();
}

}  // namespace Varnok
