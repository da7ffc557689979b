// Serialized fields: a component lists its fields once, by name, in Fields(FieldVisitor&); the
// template reader binds them from data, and other visitors (debug dumps) can walk them too.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Json.h"
#include "engine/math/Math.h"
#include "engine/scene/Node.h"

namespace eng {

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Field(std::string_view name, bool& v) = 0;
  virtual void Field(std::string_view name, int& v) = 0;
  virtual void Field(std::string_view name, float& v) = 0;
  virtual void Field(std::string_view name, std::string& v) = 0;
  virtual void Field(std::string_view name, Vec2& v) = 0;
  virtual void Field(std::string_view name, Vec3& v) = 0;
  virtual void Field(std::string_view name, Color& v) = 0;
  virtual void Field(std::string_view name, std::vector<int>& v) = 0;
  virtual void Field(std::string_view name, std::vector<float>& v) = 0;
  virtual void Field(std::string_view name, std::vector<std::string>& v) = 0;
  // Structured data a component reads itself, in place (an animator's states): `read` is given
  // the value when the data has the field.
  virtual void ReadInPlace(std::string_view name, const std::function<void(Json)>& read) = 0;

  // A reference to a node of the same template, written as its child path from the template's
  // root ("." is the root itself). `assign` receives the node once the whole tree exists.
  virtual void NodeRef(std::string_view name, std::function<void(Node*)> assign) = 0;
  virtual void NodeRefList(std::string_view name, std::function<void(const std::vector<Node*>&)> assign) = 0;

  // A node or a component on a node: `Ref("button", _btn)` where _btn is Node* or T*.
  template <class T>
  void Ref(std::string_view name, T*& target) {
    if constexpr (std::is_same_v<T, Node>) {
      NodeRef(name, [&target](Node* n) { target = n; });
    } else {
      NodeRef(name, [&target, name = std::string(name)](Node* n) {
        target = n ? n->GetComponent<T>() : nullptr;
        if (n && !target) MissingComponent(name, n);
      });
    }
  }
  template <class T>
  void RefList(std::string_view name, std::vector<T*>& target) {
    NodeRefList(name, [&target, name = std::string(name)](const std::vector<Node*>& nodes) {
      target.clear();
      for (Node* n : nodes) {
        if constexpr (std::is_same_v<T, Node>) {
          target.push_back(n);
        } else {
          T* t = n ? n->GetComponent<T>() : nullptr;
          if (n && !t) MissingComponent(name, n);
          target.push_back(t);
        }
      }
    });
  }

 private:
  [[noreturn]] static void MissingComponent(const std::string& field, Node* n);
};

}  // namespace eng
