#include "engine/scene/Template.h"

#include <stdexcept>

namespace eng {

size_t NodeDesc::CountNodes() const {
  size_t n = 1;
  for (auto& c : children) n += c.CountNodes();
  return n;
}

namespace {

Vec3 ReadVec3(const nlohmann::json& j, const char* what) {
  if (j.is_number()) {
    float s = j.get<float>();
    return {s, s, s};
  }
  if (!j.is_array() || j.size() != 3) throw std::runtime_error(std::string(what) + " must be [x, y, z]");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The component objects are moved out of `j` into the descriptions: a template file's tree is
// parsed once and not copied.
NodeDesc ParseNode(nlohmann::json& j, const Template::NestedLookup& nested, int depth) {
  if (!j.is_object()) throw std::runtime_error("a node must be a JSON object");
  if (depth > 32) throw std::runtime_error("templates nest too deeply (a template inside itself?)");
  NodeDesc d;
  if (auto it = j.find("template"); it != j.end()) {
    std::string ref = it->get<std::string>();
    auto other = nested ? nested(ref) : nullptr;
    if (!other) throw std::runtime_error("nested template \"" + ref + "\" not found");
    d = other->root;
    d.refRoot = true;
  }
  for (auto& [key, value] : j.items()) {
    if (key == "template") continue;
    if (key == "name") d.name = value.get<std::string>();
    else if (key == "active") d.active = value.get<bool>();
    else if (key == "pos") d.pos = ReadVec3(value, "pos");
    else if (key == "rot") d.rot = ReadVec3(value, "rot");
    else if (key == "scale") d.scale = ReadVec3(value, "scale");
    else if (key == "components") {
      for (auto& c : value) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          throw std::runtime_error("a component needs a \"type\" text");
        std::string type = c["type"].get<std::string>();
        d.components.push_back({std::move(type), std::move(c)});
      }
    } else if (key == "children") {
      for (auto& c : value) d.children.push_back(ParseNode(c, nested, depth + 1));
    } else if (key == "comment") {
      // authoring notes
    } else {
      throw std::runtime_error("unknown node key \"" + key + "\"");
    }
  }
  if (d.name.empty()) throw std::runtime_error("a node needs a name");
  return d;
}

}  // namespace

std::shared_ptr<Template> Template::FromJson(nlohmann::json j, const std::string& address,
                                             const std::string& source, const NestedLookup& nested) {
  auto t = std::make_shared<Template>();
  t->address_ = address;
  try {
    t->root = ParseNode(j, nested, 0);
  } catch (const std::exception& e) {
    throw std::runtime_error("template " + source + ": " + e.what());
  }
  t->root.refRoot = true;
  return t;
}

}  // namespace eng
