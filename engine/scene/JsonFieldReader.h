// Binds a component's serialized fields from the JSON object of a template.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Fields.h"

namespace eng {

class JsonFieldReader : public FieldVisitor {
 public:
  // References resolve from `refRoot` when the deferred assignments run (after the tree is built).
  // Errors name the component as `source` node "`node`" component `type`; the text is made only
  // when it is needed (an error, a reference's deferred assignment), and the three must outlive
  // the reader.
  JsonFieldReader(const nlohmann::json& obj, Node* refRoot, const std::string& source, const std::string& node,
                  const std::string& type)
      : obj_(obj), refRoot_(refRoot), source_(source), node_(node), type_(type) {
    used_.reserve(obj.size());
  }
  void Field(std::string_view name, bool& v) override { Read(name, v); }
  void Field(std::string_view name, int& v) override { Read(name, v); }
  void Field(std::string_view name, float& v) override { Read(name, v); }
  void Field(std::string_view name, std::string& v) override { Read(name, v); }
  void Field(std::string_view name, Vec2& v) override;
  void Field(std::string_view name, Vec3& v) override;
  void Field(std::string_view name, Color& v) override;
  void Field(std::string_view name, std::vector<int>& v) override { Read(name, v); }
  void Field(std::string_view name, std::vector<float>& v) override { Read(name, v); }
  void Field(std::string_view name, std::vector<std::string>& v) override { Read(name, v); }
  void Field(std::string_view name, nlohmann::json& v) override { Read(name, v); }
  void ReadInPlace(std::string_view name, const std::function<void(const nlohmann::json&)>& read) override {
    auto it = obj_.find(name);
    if (it == obj_.end()) return;
    MarkUsed(it);
    try {
      read(*it);
    } catch (const std::exception& e) {
      Fail(name, e.what());
    }
  }
  void NodeRef(std::string_view name, std::function<void(Node*)> assign) override;
  void NodeRefList(std::string_view name, std::function<void(const std::vector<Node*>&)> assign) override;

  // Throws when the data names a field the component does not have (a typo in a template).
  void CheckAllUsed() const;
  // Moves the pending reference assignments out, to run once the whole tree exists.
  std::vector<std::function<void()>> TakeDeferred() { return std::move(deferred_); }

 private:
  template <class T>
  void Read(std::string_view name, T& v) {
    auto it = obj_.find(name);
    if (it == obj_.end()) return;
    MarkUsed(it);
    try {
      v = it->template get<T>();
    } catch (const std::exception& e) {
      Fail(name, e.what());
    }
  }
  [[noreturn]] void Fail(std::string_view field, const std::string& why) const;
  std::string Where() const;
  // The keys read, as the addresses of the object's own key texts: no copy per field.
  void MarkUsed(nlohmann::json::const_iterator it) { used_.push_back(&it.key()); }

  const nlohmann::json& obj_;
  Node* refRoot_;
  const std::string& source_;
  const std::string& node_;
  const std::string& type_;
  std::vector<const std::string*> used_;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace eng
