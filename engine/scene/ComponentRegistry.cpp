/*
 * Maps type names to factories; Create calls the matching factory and stamps the name on the new
 * component, which is where Component::typeName() gets its value.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/scene/Fields.h"

namespace eng {

void ComponentRegistry::Add(const std::string& typeName, Factory f) {
  // Adding a name again replaces its earlier factory.
  factories_[typeName] = std::move(f);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) const {
  auto it = factories_.find(typeName);
  if (it == factories_.end()) throw std::runtime_error("unknown component type \"" + typeName + "\"");
  auto c = it->second();
  c->typeName_ = typeName;
  return c;
}

void FieldVisitor::MissingComponent(const std::string& field, Node* n) {
  throw std::runtime_error("field \"" + field + "\": node \"" + n->name() +
                           "\" has no component of the expected kind");
}

}  // namespace eng
