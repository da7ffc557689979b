// A loose parameter: bool, int, float, text or a pointer to an object of the scene.
// Screens and events pass lists of these; reading an element of the wrong kind, or one that is
// not there, throws a clear error instead of reading garbage.
#pragma once
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class Object;  // base of every component; see scene/Component.h

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, int, float, std::string, Object*>;
  Value() = default;
  Value(bool v) : v_(v) {}
  Value(int v) : v_(v) {}
  Value(float v) : v_(v) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Object* v) : v_(v) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool AsBool() const { return Get<bool>("bool"); }
  int AsInt() const { return Get<int>("int"); }
  float AsFloat() const {
    if (auto* i = std::get_if<int>(&v_)) return static_cast<float>(*i);
    return Get<float>("float");
  }
  const std::string& AsString() const { return Get<std::string>("text"); }
  Object* AsObject() const { return Get<Object*>("object"); }
  // The object cast to T; a null object gives nullptr, an object of another kind throws.
  template <class T>
  T* As() const {
    Object* o = AsObject();
    if (!o) return nullptr;
    T* t = dynamic_cast<T*>(o);
    if (!t) throw std::runtime_error("parameter holds an object of another kind");
    return t;
  }
  const Storage& storage() const { return v_; }

 private:
  template <class T>
  const T& Get(const char* kind) const {
    if (auto* p = std::get_if<T>(&v_)) return *p;
    throw std::runtime_error(std::string("parameter is not a ") + kind);
  }
  Storage v_;
};

using Params = std::vector<Value>;

// Element i of a parameter list, or a clear error when the list is too short.
inline const Value& ParamAt(const Params& p, size_t i) {
  if (i >= p.size())
    throw std::out_of_range("parameter " + std::to_string(i) + " is missing (list has " +
                            std::to_string(p.size()) + ")");
  return p[i];
}

}  // namespace eng
