/*
 * Binds template values to component fields in two phases. Plain values are written at once, while
 * path references are queued as closures that look their nodes up when the caller runs them, since
 * the target may not exist yet. Each lookup marks a field as read, so the check for unknown names
 * makes sense only after the component has listed its fields. Errors are thrown with the
 * component's location in front.
 */
#include "engine/scene/JsonFieldReader.h"

#include <algorithm>
#include <stdexcept>

namespace eng {

size_t JsonFieldReader::ReadFloats(std::string_view name, float (&out)[4]) {
  Json it = Find(name);
  if (!it) return 0;
  try {
    if (!it.is_array()) (void)it.get<std::vector<float>>();  // its type error
    size_t i = 0;
    for (Json e : it) {
      float x = e.get<float>();
      // Elements past the fourth are still converted and counted, so [1, 2, 3, 4, 5] returns 5 and
      // fails the callers' length checks.
      if (i < 4) out[i] = x;
      ++i;
    }
    return i;
  } catch (const std::exception& e) {
    Fail(name, e.what());
  }
}

std::string JsonFieldReader::Where() const { return source_ + " node \"" + node_ + "\" component " + type_; }

void JsonFieldReader::Fail(std::string_view field, const std::string& why) const {
  throw std::runtime_error(Where() + ", field \"" + std::string(field) + "\": " + why);
}

void JsonFieldReader::Field(std::string_view name, Vec2& v) {
  float f[4];
  size_t n = ReadFloats(name, f);
  // A count of 0 means either an absent field, which keeps its current value, or an empty list,
  // which goes on to the length error.
  if (n == 0 && !obj_.contains(name)) return;
  if (n != 2) Fail(name, "expected [x, y]");
  v = {f[0], f[1]};
}

void JsonFieldReader::Field(std::string_view name, Vec3& v) {
  float f[4];
  size_t n = ReadFloats(name, f);
  if (n == 0 && !obj_.contains(name)) return;
  if (n != 3) Fail(name, "expected [x, y, z]");
  v = {f[0], f[1], f[2]};
}

void JsonFieldReader::Field(std::string_view name, Color& v) {
  float f[4];
  size_t n = ReadFloats(name, f);
  if (n == 0 && !obj_.contains(name)) return;
  if (n != 3 && n != 4) Fail(name, "expected [r, g, b] or [r, g, b, a]");
  // With three numbers f[3] was never written, so alpha is taken as 1.
  v = {f[0], f[1], f[2], n == 4 ? f[3] : 1.0f};
}

namespace {
Node* ResolvePath(Node* root, const std::string& path, const std::string& where, const std::string& field) {
  Node* n = (path == "." || path.empty()) ? root : root->Find(path);
  if (!n)
    throw std::runtime_error(where + ", field \"" + field + "\": no node at child path \"" + path + "\"");
  return n;
}
}  // namespace

void JsonFieldReader::NodeRef(std::string_view name, std::function<void(Node*)> assign) {
  Json it = Find(name);
  if (!it) return;
  if (it.is_null()) {
    assign(nullptr);
    return;
  }
  if (!it.is_string()) Fail(name, "a reference is a child path text");
  std::string path = it.get<std::string>();
  // The closure holds its own copies of the path, field name and error location, because it can
  // run after this reader is gone.
  deferred_.push_back([this_root = refRoot_, path, assign = std::move(assign), field = std::string(name),
                       where = Where()] {
    assign(ResolvePath(this_root, path, where, field));
  });
}

void JsonFieldReader::NodeRefList(std::string_view name,
                                  std::function<void(const std::vector<Node*>&)> assign) {
  Json it = Find(name);
  if (!it) return;
  if (!it.is_array()) Fail(name, "a reference list is an array of child paths");
  std::vector<std::string> paths;
  paths.reserve(it.size());
  for (Json p : it) {
    if (!p.is_string()) Fail(name, "a reference is a child path text");
    paths.push_back(p.get<std::string>());
  }
  deferred_.push_back([this_root = refRoot_, paths, assign = std::move(assign), field = std::string(name),
                       where = Where()] {
    std::vector<Node*> nodes;
    for (auto& path : paths) {
      nodes.push_back(ResolvePath(this_root, path, where, field));
    }
    // The list is handed over whole, so one bad path throws before the target is touched.
    assign(nodes);
  });
}

void JsonFieldReader::CheckAllUsed() const {
  for (size_t i = 0; i < obj_.member_count(); ++i) {
    std::string_view key = obj_.member(i).key;
    if (key == "type" || key == "comment") continue;
    if (!Used(i)) throw std::runtime_error(Where() + ": unknown field \"" + std::string(key) + "\"");
  }
}

}  // namespace eng
