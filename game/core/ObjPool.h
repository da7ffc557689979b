// The pool of scene nodes, keyed by template path. Nothing made from a template is destroyed
// during play: it comes back here, inactive, and is handed out again oldest first.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Fifo.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/core/BaseObj.h"

namespace Varnok {

class ObjPool {
 public:
  static ObjPool& Instance() { return eng::World::Current().Single<ObjPool>(); }

  // A component of kind T on a ready node: from the pool when it holds one (made active, its
  // Init and Reset not run again), otherwise made from the scene template `poolName`.
  template <class T>
  T* PopItem(std::string_view poolName) {
    auto& list = List(poolName);
    if (list.empty()) {
      eng::Node* node = InstantiateScene(poolName);
      T* obj = node->AddComponent<T>();
      obj->UpdateObj(node->name(), std::string(poolName));
      obj->Reset();
      return obj;
    }
    eng::Node* node = list.pop_front();
    node->SetActive(true);
    T* obj = node->GetComponent<T>();
    if (!obj) throw std::logic_error("pooled node \"" + node->name() + "\" lacks the requested component");
    return obj;
  }
  // A plain node: from the pool, or made from the UI template `poolName` (which falls back to the
  // built-in UI resources).
  eng::Node* PopItem(std::string_view poolName);

  // Resets the object, hides it, parks it under the map's pool node and appends it to its list.
  template <class T>
  void PushItem(T* objCls) {
    objCls->Reset();
    Park(objCls->GetPath(), objCls->GetObject());
  }
  // Hides `obj`, parks it and appends it to the list `name`; nothing for a null node.
  void PushItem(std::string_view name, eng::Node* obj);

  // Number of nodes waiting in a list (0 for a name never used).
  size_t Count(std::string_view name) const;

 private:
  eng::Fifo<eng::Node*>& List(std::string_view name);
  eng::Node* InstantiateScene(std::string_view poolName);
  void Park(std::string_view name, eng::Node* obj);
  std::map<std::string, eng::Fifo<eng::Node*>, std::less<>> _pools;
};

// A pool of records of one kind, keyed by name, oldest first. The manager owns every record it
// made; callers borrow them.
template <class T>
class DataMgr {
 public:
  static DataMgr& Instance() { return eng::World::Current().Single<DataMgr<T>>(); }

  // The oldest record stored under `name`, or a new one when there is none.
  T* PopData(std::string_view name) {
    auto it = _data.find(name);
    if (it == _data.end() || it->second.empty()) {
      _owned.push_back(std::make_unique<T>());
      return _owned.back().get();
    }
    return it->second.pop_front();
  }
  // Appends the record under `name` (a record's own Reset calls this; nothing is reset here).
  void PushData(std::string_view name, T* obj) {
    auto it = _data.find(name);
    if (it == _data.end()) it = _data.emplace(std::string(name), eng::Fifo<T*>{}).first;
    it->second.push_back(obj);
  }
  size_t Count(std::string_view name) const {
    auto it = _data.find(name);
    return it == _data.end() ? 0 : it->second.size();
  }
  bool HasList(std::string_view name) const { return _data.find(name) != _data.end(); }

 private:
  std::map<std::string, eng::Fifo<T*>, std::less<>> _data;
  std::vector<std::unique_ptr<T>> _owned;
};

}  // namespace Varnok
