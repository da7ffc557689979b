// Template parts of the event system.
#pragma once
#include "engine/scene/Node.h"

namespace eng {

template <class I>
Node* EventSystem::GetEventHandler(Node* start) {
  for (Node* n = start; n; n = n->parent()) {
    for (auto& c : n->components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return n;
  }
  return nullptr;
}

template <class I, class Fn>
bool EventSystem::Execute(Node* n, Fn fn) {
  if (!n) return false;
  bool any = false;
  // Index walk: a handler may add components to its node.
  for (size_t i = 0; i < n->components().size(); ++i) {
    Component* c = n->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<I*>(c)) {
      fn(*h);
      any = true;
    }
  }
  return any;
}

}  // namespace eng
