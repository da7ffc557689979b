// Binds a component's serialized fields from the JSON object of a template.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Fields.h"

namespace eng {

class JsonFieldReader : public FieldVisitor {
 public:
  // References resolve from `refRoot` when the deferred assignments run (after the tree is built).
  // Errors name the component as `source` node "`node`" component `type`; the text is made only
  // when it is needed (an error, a reference's deferred assignment), and the three must outlive
  // the reader.
  JsonFieldReader(Json obj, Node* refRoot, const std::string& source, const std::string& node,
                  const std::string& type)
      : obj_(obj), refRoot_(refRoot), source_(source), node_(node), type_(type) {}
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
  void ReadInPlace(std::string_view name, const std::function<void(Json)>& read) override {
    Json it = Find(name);
    if (!it) return;
    try {
      read(it);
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
    Json it = Find(name);
    if (!it) return;
    try {
      v = it.get<T>();
    } catch (const std::exception& e) {
      Fail(name, e.what());
    }
  }
  // A list of numbers read into `out` without a copy (its first four; the count is returned, 0
  // when absent), with the errors the list's reading as std::vector<float> gives.
  size_t ReadFloats(std::string_view name, float (&out)[4]);
  [[noreturn]] void Fail(std::string_view field, const std::string& why) const;
  std::string Where() const;
  // The field `name` of the data, marked as read; absent when the data does not have it.
  Json Find(std::string_view name) {
    long i = obj_.member_index(name);
    if (i < 0) return {};
    if (i < 64) used_ |= uint64_t{1} << i;
    else usedBeyond_.push_back(static_cast<size_t>(i));
    return obj_.member(static_cast<size_t>(i)).value;
  }
  bool Used(size_t i) const {
    return i < 64 ? (used_ >> i & 1) != 0 : std::find(usedBeyond_.begin(), usedBeyond_.end(), i) != usedBeyond_.end();
  }

  Json obj_;
  Node* refRoot_;
  const std::string& source_;
  const std::string& node_;
  const std::string& type_;
  // The members read, by their position in the object (the first 64 as bits): no text per field.
  uint64_t used_ = 0;
  std::vector<size_t> usedBeyond_;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace eng
