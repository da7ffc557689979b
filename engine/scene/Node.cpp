/*
 * Keeps the scene tree and the life cycle of its components. Parents own their children and the
 * world owns the roots, so moving a node means moving its unique_ptr between those lists. Activity
 * flows down: it depends on a node's own flag and its parent's state, and a change runs the hooks
 * of the node's components before its children follow. World transforms are worked out from local
 * values up the parent chain on each call, with nothing cached.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

World& Component::world() const { return node_->world(); }

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!awoken_ || !node_ || !node_->activeInHierarchy()) return;
  if (e && !enabledCalled_) {
    enabledCalled_ = true;
    OnEnable();
  } else if (!e && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && node_ && node_->activeInHierarchy() && !destroyed_;
}

Node::Node(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Node::~Node() = default;


// Runs the creation hook once and the enable hook, for a component on an active node.
void Node::Wake(Component* c) {
  if (!c->awoken_) {
    // Set before the hook, so that a Wake reached from inside Awake does not run it again.
    c->awoken_ = true;
    world_->RegisterComponent(c);
    c->Awake();
  }
  // Checked afresh because Awake may have switched off the component or its node.
  if (activeInHierarchy_ && c->enabled_ && !c->enabledCalled_ && !c->destroyed_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

void Node::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroyed_;
  bool was = activeInHierarchy_;
  // Below a node whose state stays, nothing changes: its children's input is the same. Pooling a
  // tile in and out then costs one node, not its whole subtree.
  if (was == now) return;
  activeInHierarchy_ = now;
  if (was && !now) {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->awoken_ && c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
  } else if (!was && now && !world_->tearingDown_ && world_->wakeSuppressed_ == 0) {
    // Indexed, with the size read each time, because a hook may attach components and reallocate
    // the list. The loop stops when a hook deactivates this node.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
      Component* c = components_[i].get();
      Wake(c);
    }
  }
  // Passes the member rather than `now`, since a hook above may have changed it.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

int Node::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world_->roots_;
  int cur = GetSiblingIndex();
  if (cur < 0) return;
  // The index is the final position, counted after removal: moving A to 2 in [A, B, C, D] gives
  // [B, C, A, D].
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  auto self = std::move(list[cur]);
  list.erase(list.begin() + cur);
  list.insert(list.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

std::unique_ptr<Node> Node::DetachFromParent() {
  auto& list = parent_ ? parent_->children_ : world_->roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == this) {
      // Ownership passes to the caller: dropping the result destroys the node and its subtree.
      // Activity is left for the caller to refresh.
      std::unique_ptr<Node> self = std::move(*it);
      list.erase(it);
      parent_ = nullptr;
      return self;
    }
  }
  return nullptr;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && (newParent == this || newParent->IsChildOf(this))) {
    // A cycle would cut the subtree off the scene: refused, and said, for it is a caller's mistake.
    Log("SetParent: \"", name_, "\" cannot go under \"", newParent->name_, "\", which lies inside it; left where it is");
    return;
  }
  Vec3 wp{};
  Quat wr{};
  Vec3 ws{};
  // Read while the old parent is still attached; after the detach these would come from the local
  // values alone.
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  std::unique_ptr<Node> self = DetachFromParent();
  if (!self) return;
  parent_ = newParent;
  if (newParent)
    newParent->children_.push_back(std::move(self));
  else
    world_->roots_.push_back(std::move(self));
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    // Undoes the new parent's scale: world 3 under a parent of 2 gives local 1.5. An axis near
    // zero keeps the world value instead of dividing by it.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  // Last, so that hooks find the node already placed under its new parent.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

Node* Node::FindChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Empty parts are skipped, so "a//b" equals "a/b" and an empty path gives this node. The first
    // child of a name is taken, with no way back to a namesake.
    if (!part.empty()) {
      cur = cur->FindChild(part);
      if (!cur) return nullptr;
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(cur);
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

std::string Node::PathFrom(const Node* root) const {
  if (this == root) return "";
  std::vector<const Node*> chain;
  for (const Node* n = this; n && n != root; n = n->parent_) chain.push_back(n);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name_;
  }
  return out;
}

Mat4 Node::localToWorldMatrix() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Node::position() const {
  return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

void Node::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(p) : p;
}

Quat Node::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Node::SetRotation(const Quat& q) {
  localRotation_ = parent_ ? parent_->rotation().Inverse() * q : q;
}

Vec3 Node::lossyScale() const {
  return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Node::LookAt(Vec3 target, Vec3 upv) { SetRotation(Quat::LookRotation(target - position(), upv)); }

Component* Node::Attach(std::unique_ptr<Component> c, bool deferAwake) {
  Component* raw = c.get();
  raw->node_ = this;
  components_.push_back(std::move(c));
  // A component held back here waits for WakeSubtree or for the node's next activation.
  if (!deferAwake && activeInHierarchy_) {
    Wake(raw);
  }
  return raw;
}

void Node::WakeSubtree() {
  if (!activeInHierarchy_) return;
  // Wake skips hooks that have already run, so components woken earlier are not woken twice.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    Wake(c);
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->WakeSubtree();
}

}  // namespace eng
