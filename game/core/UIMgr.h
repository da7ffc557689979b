// The screen manager: opens screens by name, keeps closed screens for reuse, gives every open a
// sorting order above all earlier ones, answers which screens are open, and pools small UI
// objects inside their own canvas panels.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fifo.h"
#include "engine/core/Value.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/core/BaseObj.h"
#include "game/core/BaseUI.h"
#include "game/core/Consts.h"
#include "game/core/ObjPool.h"

namespace Varnok {

class EventMgr;

class UIMgr {
 public:
  static UIMgr& Instance() { return eng::World::Current().Single<UIMgr>(); }
  // Installs the event bus's screen filter: a screen's listeners hear while it is open.
  UIMgr();
  ~UIMgr();
  UIMgr(const UIMgr&) = delete;
  UIMgr& operator=(const UIMgr&) = delete;

  // Opens a screen of that name: the oldest closed one, or a new one from its template. Returns
  // nullptr (with one log line) when the name has no template.
  template <class T = BaseUI>
  T* Open(const std::string& name, const eng::Params& param = {}) {
    BaseUI* ui = OpenScreen(name, param);
    if (!ui) return nullptr;
    T* t = dynamic_cast<T*>(ui);
    if (!t) throw std::logic_error("screen \"" + name + "\" is not of the requested kind");
    return t;
  }
  // Closes one open screen for reuse; with `isDispose` destroys every open screen of the name
  // instead (`obj` is then not used).
  void Close(const std::string& name, eng::Node* obj, bool isDispose = false);
  // The earliest-opened open screen of that name, or nullptr.
  template <class T = BaseUI>
  T* GetUI(std::string_view name) const {
    auto it = _loadedPool.find(name);
    if (it == _loadedPool.end() || it->second.empty()) return nullptr;
    return it->second.front()->GetComponent<T>();
  }
  int GetUICounts(std::string_view uiName) const;
  int GetUICounts(const std::string& uiName) const { return GetUICounts(std::string_view(uiName)); }
  // (A text literal would otherwise pick the bool form below.)
  int GetUICounts(const char* uiName) const { return GetUICounts(std::string_view(uiName)); }
  // All open screens; without `includeMainUI` the HUD and the top layer are not counted.
  int GetUICounts(bool includeMainUI) const;

  // Parents a node under the UI root, making the root first if needed.
  void WrapNode(eng::Node* node);
  // Registers a screen as open and gives it the next sorting order.
  void AfterOpen(eng::Node* node, BaseUI* ui, const std::string& name);

  // Wraps a node in a canvas panel from the object pool and returns the panel.
  eng::Node* WrapCanvas(eng::Node* obj);
  // A UI object of template `poolName` inside an active panel: a parked one, or a new one.
  eng::Node* PopUIObj(const std::string& poolName);
  // Parks the object's panel under the map's UI object pool; nothing for null.
  void PushUIObj(const std::string& poolName, eng::Node* obj);
  // A scene object of kind T (template `poolName`) inside an active panel.
  template <class T>
  T* PopUIObj(const std::string& poolName);
  // Resets a scene object shown in a panel and parks the panel under its template path. The
  // panel is `panel` when given, else the object's parent.
  void PushUIObj(BaseObj* objCls, eng::Node* panel = nullptr);

  // The open screens from the bottom of the stack to the top.
  struct OpenEntry {
    std::string name;
    int order = 0;
    eng::Node* node = nullptr;
  };
  std::vector<OpenEntry> OpenScreens() const;
  size_t ReuseCount(std::string_view name) const;
  eng::Node* uiNode() const { return _uiNode; }
  int sortOrder() const { return _sortOrder; }

 private:
  BaseUI* OpenScreen(const std::string& name, const eng::Params& param);
  template <class V>
  V& ListOf(std::map<std::string, V, std::less<>>& m, std::string_view name) {
    auto it = m.find(name);
    if (it == m.end()) it = m.emplace(std::string(name), V{}).first;
    return it->second;
  }

  EventMgr* _bus = nullptr;  // made before this manager, so it outlives it
  int _sortOrder = 0;
  eng::Node* _uiNode = nullptr;
  eng::Node* _uiNodeTrans = nullptr;
  std::map<std::string, std::vector<eng::Node*>, std::less<>> _uiPool;      // closed, oldest first
  std::map<std::string, std::vector<eng::Node*>, std::less<>> _loadedPool;  // open, in opening order
  std::map<std::string, eng::Fifo<eng::Node*>, std::less<>> _wrapCanvasObjPool;
};

template <class T>
T* UIMgr::PopUIObj(const std::string& poolName) {
  auto& list = ListOf(_wrapCanvasObjPool, poolName);
  if (list.empty()) {
    T* obj = ObjPool::Instance().PopItem<T>(poolName);
    obj->SetParent(ObjPool::Instance().PopItem(EnumsUI::Panel));
    obj->InitUIObj();
    return obj;
  }
  eng::Node* panel = list.pop_front();
  panel->SetLocalScale(eng::Vec3::One());
  panel->SetActive(true);
  return panel->GetComponentInChildren<T>();
}

}  // namespace Varnok
