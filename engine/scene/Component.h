// Components: the behaviour attached to scene nodes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class Node;
class World;
class FieldVisitor;

// Base of everything a loose parameter (Value) may point at.
class Object {
 public:
  virtual ~Object() = default;
};

class Component : public Object {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node* node() const { return node_; }
  World& world() const;
  // The type name under which the component registry knows this component ("" if unregistered).
  const std::string& typeName() const { return typeName_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  // Enabled and on a node that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Creation hook: runs once, when the component is created on an active node (during template
  // instantiation after the whole tree exists), or when its node first becomes active.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // First-frame hook: runs once, before the component's first tick.
  virtual void Start() {}
  // Per-frame tick; only called for components that asked for it with SetTicking(true).
  virtual void Update(float dt) {}
  // Destroy hook: runs once, when the node is destroyed (also when the world is torn down).
  virtual void OnDestroy() {}
  // Serialized fields, bound by name from templates.
  virtual void Fields(FieldVisitor& v) {}

  bool awoken() const { return awoken_; }

  // What the renderer needs to know of a component without a dynamic cast on every node of
  // every frame.
  enum class RenderRole : uint8_t { None, MeshRenderer, Camera, Light, Canvas, CoarseMeshes };
  RenderRole renderRole() const { return renderRole_; }

 protected:
  void SetTicking(bool t) { ticks_ = t; }
  void SetRenderRole(RenderRole r) { renderRole_ = r; }

 private:
  friend class Node;
  friend class World;
  friend class ComponentRegistry;
  Node* node_ = nullptr;
  std::string typeName_;
  bool enabled_ = true;
  bool ticks_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;
  bool destroyed_ = false;
  RenderRole renderRole_ = RenderRole::None;
};

}  // namespace eng
