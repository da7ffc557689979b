// Makes components by type name, so that templates can name the components of their nodes.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/scene/Component.h"

namespace eng {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  template <class T>
  void Register(const std::string& typeName) {
    Add(typeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  void Add(const std::string& typeName, Factory f);
  bool Has(const std::string& typeName) const { return factories_.count(typeName) != 0; }
  // A new component of that type; throws for a type nobody registered.
  std::unique_ptr<Component> Create(const std::string& typeName) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace eng
