// Scene nodes: a name, an active flag, a parent and children, a placement (local position,
// rotation, scale) and components. A node owns its children and components; everyone else holds
// plain pointers, which stay valid because destruction is deferred to the end of the frame.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class World;

class Node {
 public:
  Node(World& world, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // ---- active state ----
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool isDestroyed() const { return destroyed_; }

  // ---- hierarchy ----
  Node* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  Node* GetChild(size_t i) const { return children_.at(i).get(); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  // Moves the node under `parent` (nullptr: a root of the scene). With worldPositionStays the
  // node keeps its world placement; otherwise it keeps its local values.
  void SetParent(Node* parent, bool worldPositionStays = true);
  // Descendant by child path ("node/row3/col4"); inactive nodes are found too. nullptr if absent.
  Node* Find(std::string_view path) const;
  // Direct child by name, or nullptr.
  Node* FindChild(std::string_view name) const;
  bool IsChildOf(const Node* ancestor) const;
  // Path of this node below `root` ("" for root itself); empty optional-like "?" if not below.
  std::string PathFrom(const Node* root) const;

  // ---- placement ----
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) { localRotation_ = q; }
  Vec3 localEulerAngles() const { return localRotation_.ToEuler(); }
  void SetLocalEulerAngles(Vec3 e) { localRotation_ = Quat::Euler(e); }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return rotation().ToEuler(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  void LookAt(Vec3 target, Vec3 up = {0, 1, 0});

  // ---- components ----
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Attaches a component made elsewhere (the registry). It is woken at once when the node is
  // active, unless `deferAwake` (template instantiation wakes the whole tree when it is built).
  Component* Attach(std::unique_ptr<Component> c, bool deferAwake = false);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  void RefreshActive(bool parentActive);
  void WakeSubtree();
  void Wake(Component* c);
  std::unique_ptr<Node> DetachFromParent();

  World* world_;
  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true once attached under an active parent or as a root
  bool destroyed_ = false;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace eng
