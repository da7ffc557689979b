// Reading configuration records from JSON text: fields are matched by name, absent fields keep
// their defaults, unknown fields are ignored, and a field of the wrong JSON type is an error.
// Nothing here needs a World, so the content tools read the same files with the same rules.
#pragma once
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Json.h"

namespace Varnok {

// A configuration file that is missing or does not fit its record.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace config_detail {
// The name of a value being read, made into text only for an error message: a field by its key,
// or a list's element by the list's name and its index. Reading a valid file makes no text.
struct ValueName {
  const std::string* text = nullptr;  // a name given whole
  const char* field = nullptr;        // or a field's key
  const ValueName* list = nullptr;    // or an element of this list
  size_t index = 0;
  std::string Text() const {
    if (list) return list->Text() + "[" + std::to_string(index) + "]";
    return field ? std::string("field ") + field : *text;
  }
};

template <class T>
T ReadNamed(eng::Json v, const ValueName& what) {
  if constexpr (std::is_same_v<T, int>) {
    if (!v.is_number()) throw std::invalid_argument(what.Text() + " must be a number");
    bool fits = v.is_number_unsigned()  ? v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                : v.is_number_integer() ? v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX
                                        : std::isfinite(v.get<double>()) && v.get<double>() > INT_MIN - 1.0 &&
                                              v.get<double>() < INT_MAX + 1.0;
    if (!fits) throw std::invalid_argument(what.Text() + ": " + v.dump() + " is beyond the range of a whole number");
    return v.is_number_float() ? static_cast<int>(v.get<double>()) : static_cast<int>(v.get<int64_t>());
  } else if constexpr (std::is_same_v<T, float>) {
    if (!v.is_number()) throw std::invalid_argument(what.Text() + " must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      throw std::invalid_argument(what.Text() + ": " + v.dump() + " is beyond the range of a number");
    return static_cast<float>(d);
  } else if constexpr (eng::json_detail::IsVector<T>::value) {
    if (!v.is_array()) throw std::invalid_argument(what.Text() + " must be an array");
    T out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
      out.push_back(ReadNamed<typename T::value_type>(v[i], ValueName{nullptr, nullptr, &what, i}));
    return out;
  } else {
    return v.template get<T>();  // texts and the like: the reader checks the type itself
  }
}
}  // namespace config_detail

// A JSON value read as T, its range checked: a number for an int must be a whole number of int's
// range (a real is cut to its whole part, as before), one for a float finite and within float's;
// lists are read element by element. `what` names the value in the error.
template <class T>
T ReadValue(eng::Json v, const std::string& what) {
  return config_detail::ReadNamed<T>(v, config_detail::ValueName{&what});
}

template <class T>
void ReadField(eng::Json j, const char* key, T& out) {
  eng::Json v = j.find(key);
  if (!v || v.is_null()) return;
  out = config_detail::ReadNamed<T>(v, config_detail::ValueName{nullptr, key});
}

// A list of records, each read by `readOne(json, record)`; `key` names the list in errors.
template <class T, class Fn>
void ReadListValue(eng::Json list, const char* key, std::vector<T>& out, Fn readOne) {
  if (!list.is_array()) throw std::invalid_argument(std::string("field ") + key + " must be an array");
  out.clear();
  out.reserve(list.size());
  for (eng::Json e : list) {
    if (!e.is_object()) throw std::invalid_argument(std::string("entries of ") + key + " must be objects");
    T rec;
    readOne(e, rec);
    out.push_back(std::move(rec));
  }
}

// The list of records in the field `key`, when it is there.
template <class T, class Fn>
void ReadList(eng::Json j, const char* key, std::vector<T>& out, Fn readOne) {
  eng::Json list = j.find(key);
  if (!list || list.is_null()) return;
  ReadListValue(list, key, out, readOne);
}

// Parses `text`, which must hold one JSON object, and fills a root record with `read(json, root)`.
// The parser's and the reader's errors pass through as they are.
template <class Root, class Fn>
Root ParseConfigText(const std::string& text, Fn read) {
  auto doc = eng::JsonDoc::Parse(text);
  eng::Json j = doc->root();
  if (!j.is_object()) throw std::invalid_argument("the file must hold one JSON object");
  Root root;
  read(j, root);
  return root;
}

}  // namespace Varnok
