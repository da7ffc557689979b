/*
 * Turns a parsed JSON file into the tree of NodeDesc values a Template holds. FromJson goes
 * through FromDoc, which hands the file's root object to ParseNode; that recurses into children
 * and copies in the root of a template a node names. Component fields stay views into parsed
 * files, so one docs list travels down the recursion and collects the files those views rely on.
 */
#include "engine/scene/Template.h"

#include <algorithm>
#include <stdexcept>

namespace eng {

size_t NodeDesc::CountNodes() const {
  size_t n = 1;
  for (auto& c : children) n += c.CountNodes();
  return n;
}

namespace {

// A bare number fills all three axes: "scale": 2 gives {2, 2, 2}.
Vec3 ReadVec3(Json j, const char* what) {
  if (j.is_number()) {
    float s = j.get<float>();
    return {s, s, s};
  }
  if (!j.is_array() || j.size() != 3) throw std::runtime_error(std::string(what) + " must be [x, y, z]");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The components' fields stay in the parsed file: a description holds a view of its object.
NodeDesc ParseNode(Json j, const Template::NestedLookup& nested, std::vector<std::shared_ptr<const JsonDoc>>& docs,
                   int depth) {
  if (!j.is_object()) throw std::runtime_error("a node must be a JSON object");
  if (depth > 32) throw std::runtime_error("templates nest too deeply (a template inside itself?)");
  NodeDesc d;
  // Handled before the loop so that the node's own keys land on top of the copy, wherever
  // "template" stands in the object.
  if (Json ref = j.find("template")) {
    std::string name = ref.get<std::string>();
    auto other = nested ? nested(name) : nullptr;
    if (!other) throw std::runtime_error("nested template \"" + name + "\" not found");
    d = other->root;
    d.refRoot = true;
    // The copied component views point into the other template's files, so this template must keep
    // those too, each listed once.
    for (const auto& doc : other->docs())
      if (std::find(docs.begin(), docs.end(), doc) == docs.end()) docs.push_back(doc);
  }
  for (auto [key, value] : j.items()) {
    if (key == "template") continue;
    if (key == "name") d.name = value.get<std::string>();
    else if (key == "active") d.active = value.get<bool>();
    else if (key == "pos") d.pos = ReadVec3(value, "pos");
    else if (key == "rot") d.rot = ReadVec3(value, "rot");
    else if (key == "scale") d.scale = ReadVec3(value, "scale");
    else if (key == "components") {
      d.components.reserve(d.components.size() + value.size());
      for (Json c : value) {
        Json type = c.is_object() ? c.find("type") : Json();
        if (!type.is_string()) throw std::runtime_error("a component needs a \"type\" text");
        d.components.push_back({type.get<std::string>(), c});
      }
    } else if (key == "children") {
      d.children.reserve(d.children.size() + value.size());
      for (Json c : value) d.children.push_back(ParseNode(c, nested, docs, depth + 1));
    } else if (key == "comment") {
      // authoring notes
    } else {
      throw std::runtime_error("unknown node key \"" + std::string(key) + "\"");
    }
  }
  // Checked last because the name may have come from the copied template.
  if (d.name.empty()) throw std::runtime_error("a node needs a name");
  return d;
}

}  // namespace

std::shared_ptr<Template> Template::FromDoc(std::shared_ptr<const JsonDoc> doc, const std::string& address,
                                            const std::string& source, const NestedLookup& nested) {
  auto t = std::make_shared<Template>();
  t->address_ = address;
  t->docs_.push_back(doc);
  try {
    t->root = ParseNode(doc->root(), nested, t->docs_, 0);
  } catch (const std::exception& e) {
    throw std::runtime_error("template " + source + ": " + e.what());
  }
  // A root that copies no template is not marked yet, and this file's references resolve from it.
  t->root.refRoot = true;
  return t;
}

std::shared_ptr<Template> Template::FromJson(const nlohmann::json& j, const std::string& address,
                                             const std::string& source, const NestedLookup& nested) {
  // Written out and parsed again because the component views need a JsonDoc to point into.
  return FromDoc(JsonDoc::Parse(j.dump()), address, source, nested);
}

}  // namespace eng
