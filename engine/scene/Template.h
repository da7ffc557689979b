// Templates: a node tree described in a data file and instantiated by copying (World::Instantiate).
//
// File form (JSON):
//   { "name": "Cube", "active": true, "pos": [x,y,z], "rot": [x,y,z] (Euler degrees),
//     "scale": [x,y,z] or a number,
//     "components": [ { "type": "MeshRenderer", "mesh": "box", "material": "Grass" }, ... ],
//     "children": [ { ...node... }, ... ] }
// A node may instead say "template": "Other" to be a copy of another template; its own name,
// active flag and placement then override the copy's, and its components and children are added
// to the copy's. Field references ("button": "bg/btn") are child paths from the root of the
// template file in which they are written.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/math/Math.h"

namespace eng {

struct ComponentDesc {
  std::string type;
  Json fields;  // the object as written, "type" included, in the parsed file its template keeps
};

struct NodeDesc {
  std::string name;
  bool active = true;
  Vec3 pos{}, rot{}, scale{1, 1, 1};
  bool refRoot = false;  // field references below resolve from this node
  std::vector<ComponentDesc> components;
  std::vector<NodeDesc> children;
  size_t CountNodes() const;
};

class Template {
 public:
  using NestedLookup = std::function<std::shared_ptr<const Template>(const std::string& address)>;
  // Reads a template from its parsed file, which it keeps: the components' fields are read from
  // it when the template is instantiated. Throws std::runtime_error naming `source` on malformed
  // data or a nested template that cannot be found.
  static std::shared_ptr<Template> FromDoc(std::shared_ptr<const JsonDoc> doc, const std::string& address,
                                           const std::string& source, const NestedLookup& nested);
  // The same from a tree made in code (tests, tools).
  static std::shared_ptr<Template> FromJson(const nlohmann::json& j, const std::string& address,
                                            const std::string& source, const NestedLookup& nested);
  const std::string& name() const { return root.name; }
  const std::string& address() const { return address_; }
  const std::vector<std::shared_ptr<const JsonDoc>>& docs() const { return docs_; }
  NodeDesc root;

 private:
  std::string address_;
  // The parsed files the descriptions' fields live in: this template's own and those of the
  // nested templates copied in (not the nested templates themselves).
  std::vector<std::shared_ptr<const JsonDoc>> docs_;
};

}  // namespace eng
