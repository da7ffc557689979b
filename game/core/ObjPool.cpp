/*
 * Keeps inactive nodes in one first-in, first-out list per name. A pop takes the node that has
 * waited longest and makes one from a template when the list is empty. A popped node leaves its
 * list, so it is reused only if its holder pushes it back under the same name.
 */
#include "game/core/ObjPool.h"

#include "game/core/MapNode.h"
#include "game/core/ResMgr.h"

namespace Varnok {

eng::Fifo<eng::Node*>& ObjPool::List(std::string_view name) {
  auto it = _pools.find(name);
  if (it == _pools.end()) it = _pools.emplace(std::string(name), eng::Fifo<eng::Node*>{}).first;
  return it->second;
}

size_t ObjPool::Count(std::string_view name) const {
  auto it = _pools.find(name);
  return it == _pools.end() ? 0 : it->second.size();
}

eng::Node* ObjPool::InstantiateScene(std::string_view poolName) {
  auto tpl = ResMgr::Instance().GetPrefabLoadRes(std::string(poolName));
  return eng::World::Current().Instantiate(tpl.get());
}

eng::Node* ObjPool::PopItem(std::string_view poolName) {
  auto& list = List(poolName);
  if (list.empty()) {
    auto tpl = ResMgr::Instance().GetUILoadRes(std::string(poolName));
    return eng::World::Current().Instantiate(tpl.get());
  }
  eng::Node* node = list.pop_front();
  node->SetActive(true);
  return node;
}

void ObjPool::Park(std::string_view name, eng::Node* obj) {
  obj->SetActive(false);
  // The scene root must exist by now, since its ObjPool node becomes the parent.
  obj->SetParent(MapNode::instance()->ObjPool);
  List(name).push_back(obj);
}

void ObjPool::PushItem(std::string_view name, eng::Node* obj) {
  if (!obj) return;
  Park(name, obj);
}

}  // namespace Varnok
