// Parsed JSON kept compactly: a document is a few flat arrays (its values, the members of its
// objects, the elements of its arrays, its texts), however many values it holds, and `Json` is a
// small read-only view of one of them.
//
// The syntax is nlohmann's own (its SAX parser reads the text, so what it refuses is refused here
// with its message), and a value reads as a nlohmann DOM value reads: an object's members are in
// key order and a repeated key keeps its last value; get<int>() and get<float>() take any number
// (a real is cut) or a boolean, get<double>() and the 64-bit types only a number; texts, lists and
// booleans only their own type. Type errors are nlohmann's type_error 302 with its message. One
// read differs, where nlohmann's is undefined: a real beyond the range of the type asked for is
// refused (out_of_range 406) instead of cast.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class JsonDoc;
class Json;
struct JsonMember;
class JsonIterator;
struct JsonItems;

namespace json_detail {
template <class T>
struct IsVector : std::false_type {};
template <class U>
struct IsVector<std::vector<U>> : std::true_type {};
}  // namespace json_detail

class Json {
 public:
  enum class Type : uint8_t { null, boolean, integer, unsigned_integer, real, string, array, object };

  // An absent value (what find() returns for a missing key): false when tested, null otherwise.
  Json() = default;
  explicit operator bool() const { return doc_ != nullptr; }

  Type type() const;
  bool is_null() const { return type() == Type::null; }
  bool is_boolean() const { return type() == Type::boolean; }
  bool is_number() const { return is_number_integer() || type() == Type::real; }
  bool is_number_integer() const { return type() == Type::integer || type() == Type::unsigned_integer; }
  bool is_number_unsigned() const { return type() == Type::unsigned_integer; }
  bool is_number_float() const { return type() == Type::real; }
  bool is_string() const { return type() == Type::string; }
  bool is_array() const { return type() == Type::array; }
  bool is_object() const { return type() == Type::object; }
  // nlohmann's names of the types, for messages.
  const char* type_name() const;

  // Elements of an array or members of an object; null has none, any other value is one.
  size_t size() const;
  bool empty() const { return size() == 0; }

  // An array's element, or absent past its end.
  Json operator[](size_t i) const;
  // An object's member by key, or absent.
  Json operator[](std::string_view key) const { return find(key); }
  Json find(std::string_view key) const;
  bool contains(std::string_view key) const { return static_cast<bool>(find(key)); }
  // As nlohmann's at(): out_of_range 401 / 403 when missing, type_error 304 on another type.
  Json at(size_t i) const;
  Json at(std::string_view key) const;

  // An object's members in key order.
  size_t member_count() const { return is_object() ? size() : 0; }
  JsonMember member(size_t i) const;
  // The position of `key` among the members, or -1.
  long member_index(std::string_view key) const;

  // Iteration: an array's elements, an object's values, nothing for null, a single value itself.
  JsonIterator begin() const;
  JsonIterator end() const;
  JsonItems items() const;

  // A text's characters, without a copy; empty for other types.
  std::string_view str() const;

  // The value read as T: bool, a number type, std::string, std::string_view, a std::vector of
  // these, or nlohmann::json.
  template <class T>
  T get() const;

  // As nlohmann's value(): the member read as T, or `fallback` when the key is missing; type_error
  // 306 on a value that is not an object.
  template <class T>
  T value(std::string_view key, T fallback) const {
    if (!is_object()) ValueError();
    Json v = find(key);
    return v ? v.get<T>() : fallback;
  }
  std::string value(std::string_view key, const char* fallback) const { return value(key, std::string(fallback)); }

  // The value as nlohmann's DOM holds it (for messages and tools, not the game's hot paths).
  nlohmann::json ToNlohmann() const;
  std::string dump() const { return ToNlohmann().dump(); }

 private:
  friend class JsonDoc;
  Json(const JsonDoc* doc, uint32_t index) : doc_(doc), index_(index) {}
  bool Bool() const;
  template <class T>
  T Number() const;
  [[noreturn]] void TypeError(const char* wanted) const;
  [[noreturn]] void RangeError(const char* wanted) const;
  [[noreturn]] void ValueError() const;

  const JsonDoc* doc_ = nullptr;
  uint32_t index_ = 0;
};

struct JsonMember {
  std::string_view key;
  Json value;
};

class JsonIterator {
 public:
  JsonIterator(Json of, size_t i) : of_(of), i_(i) {}
  Json operator*() const;
  JsonIterator& operator++() {
    ++i_;
    return *this;
  }
  bool operator!=(const JsonIterator& o) const { return i_ != o.i_; }

 private:
  Json of_;
  size_t i_;
};

// An object's members, for `for (auto [key, value] : j.items())`.
struct JsonItems {
  Json of;
  struct It {
    Json of;
    size_t i;
    JsonMember operator*() const { return of.member(i); }
    It& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const It& o) const { return i != o.i; }
  };
  It begin() const { return {of, 0}; }
  It end() const { return {of, of.member_count()}; }
};

class JsonDoc {
 public:
  // Parses `text`, which must be one JSON value. Throws nlohmann::json::parse_error as
  // nlohmann::json::parse does.
  static std::shared_ptr<const JsonDoc> Parse(std::string_view text);
  Json root() const { return {this, 0}; }

 private:
  friend class Json;
  friend struct JsonDocBuilder;
  // 16 bytes: a text's or a container's place in the lists below, or a number.
  struct Value {
    Json::Type type = Json::Type::null;
    union {
      struct {
        uint32_t first;  // a text: its offset in chars_; an array or object: its first entry
        uint32_t count;  // a text: its length; an array or object: its entries
      } span;
      bool b;
      int64_t i;
      uint64_t u;
      double d;
    } v{};
  };
  struct MemberEntry {
    uint32_t keyAt, keyLength, value;
  };
  std::vector<Value> values_;
  std::vector<MemberEntry> members_;  // each object's members, sorted by key, keys unique
  std::vector<uint32_t> elements_;    // each array's elements, in order
  std::string chars_;                 // every text and key
};

// ---- inline definitions ----

struct JsonDocBuilder {
  using Doc = JsonDoc;
  using number_integer_t = int64_t;
  using number_unsigned_t = uint64_t;
  using number_float_t = double;
  using string_t = std::string;
  using binary_t = nlohmann::json::binary_t;

  // The open containers: a value index and where its entries start in the scratch lists.
  struct Open {
    uint32_t value, start;
  };
  // Lists used while parsing only, kept between parses (per thread) so that a parse does not grow
  // them again.
  struct Scratch {
    std::vector<Open> open;
    std::vector<uint32_t> elements;
    std::vector<JsonDoc::MemberEntry> members;
  };
  // The lists are made the size the text needs, counted in one pass before parsing: at most
  // one value per separator or opening bracket, one member per colon, and the characters between
  // quotes. A text that does not parse only makes the guess wrong, not the reading.
  JsonDocBuilder(JsonDoc& d, std::string_view text, Scratch& s) : doc(d), scratch(s) {
    size_t values = 1, members = 0, elements = 0, chars = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (inText) {
        if (c == '\\') ++i, ++chars;
        else if (c == '"') inText = false;
        else ++chars;
        continue;
      }
      switch (c) {
        case '"': inText = true; break;
        case ':': ++members; break;
        case ',':
        case '[':
        case '{': ++values, ++elements; break;
        default: break;
      }
    }
    doc.values_.reserve(values);
    doc.members_.reserve(members);
    doc.elements_.reserve(elements);
    doc.chars_.reserve(chars);
    scratch.open.clear();
    scratch.elements.clear();
    scratch.members.clear();
  }
  JsonDoc& doc;
  Scratch& scratch;
  uint32_t keyAt = 0, keyLength = 0;

  uint32_t Add(Json::Type t) {
    auto index = static_cast<uint32_t>(doc.values_.size());
    doc.values_.push_back({});
    doc.values_.back().type = t;
    if (!scratch.open.empty()) {
      if (doc.values_[scratch.open.back().value].type == Json::Type::array)
        scratch.elements.push_back(index);
      else
        scratch.members.push_back({keyAt, keyLength, index});
    }
    return index;
  }
  uint32_t Text(const std::string& s) {
    auto at = static_cast<uint32_t>(doc.chars_.size());
    doc.chars_.append(s);
    return at;
  }
  bool null() {
    Add(Json::Type::null);
    return true;
  }
  bool boolean(bool v) {
    doc.values_[Add(Json::Type::boolean)].v.b = v;
    return true;
  }
  bool number_integer(int64_t v) {
    doc.values_[Add(Json::Type::integer)].v.i = v;
    return true;
  }
  bool number_unsigned(uint64_t v) {
    doc.values_[Add(Json::Type::unsigned_integer)].v.u = v;
    return true;
  }
  bool number_float(double v, const std::string&) {
    doc.values_[Add(Json::Type::real)].v.d = v;
    return true;
  }
  bool string(std::string& s) {
    uint32_t at = Text(s);
    auto& span = doc.values_[Add(Json::Type::string)].v.span;
    span.first = at;
    span.count = static_cast<uint32_t>(s.size());
    return true;
  }
  bool binary(binary_t&) { return false; }  // not in JSON text
  bool key(std::string& s) {
    keyAt = Text(s);
    keyLength = static_cast<uint32_t>(s.size());
    return true;
  }
  bool start_object(std::size_t) {
    uint32_t v = Add(Json::Type::object);
    scratch.open.push_back({v, static_cast<uint32_t>(scratch.members.size())});
    return true;
  }
  bool end_object() {
    Open o = scratch.open.back();
    scratch.open.pop_back();
    auto first = scratch.members.begin() + o.start;
    auto keyOf = [this](const JsonDoc::MemberEntry& m) {
      return std::string_view(doc.chars_).substr(m.keyAt, m.keyLength);
    };
    // Key order, and a repeated key's last value, as nlohmann's std::map holds them. Objects are
    // small and mostly written in order: a stable insertion sort, which needs no buffer.
    for (auto it = first; it != scratch.members.end(); ++it)
      for (auto at = it; at != first && keyOf(*at) < keyOf(*(at - 1)); --at) std::iter_swap(at, at - 1);
    auto& value = doc.values_[o.value].v.span;
    value.first = static_cast<uint32_t>(doc.members_.size());
    for (auto it = first; it != scratch.members.end(); ++it) {
      if (it + 1 != scratch.members.end() && keyOf(*it) == keyOf(*(it + 1))) continue;
      doc.members_.push_back(*it);
    }
    value.count = static_cast<uint32_t>(doc.members_.size()) - value.first;
    scratch.members.resize(o.start);
    return true;
  }
  bool start_array(std::size_t) {
    uint32_t v = Add(Json::Type::array);
    scratch.open.push_back({v, static_cast<uint32_t>(scratch.elements.size())});
    return true;
  }
  bool end_array() {
    Open o = scratch.open.back();
    scratch.open.pop_back();
    auto& value = doc.values_[o.value].v.span;
    value.first = static_cast<uint32_t>(doc.elements_.size());
    value.count = static_cast<uint32_t>(scratch.elements.size()) - o.start;
    doc.elements_.insert(doc.elements_.end(), scratch.elements.begin() + o.start, scratch.elements.end());
    scratch.elements.resize(o.start);
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    throw ex;
  }
};

inline std::shared_ptr<const JsonDoc> JsonDoc::Parse(std::string_view text) {
  auto doc = std::make_shared<JsonDoc>();
  thread_local JsonDocBuilder::Scratch scratch;
  JsonDocBuilder builder(*doc, text, scratch);
  nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  return doc;
}

template <class T>
T Json::get() const {
  if constexpr (std::is_same_v<T, bool>) {
    if (!is_boolean()) TypeError("boolean");
    return Bool();
  } else if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, double>) {
    if (!is_number()) TypeError("number");
    return Number<T>();
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (is_boolean()) return static_cast<T>(Bool());
    if (!is_number()) TypeError("number");
    return Number<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!is_string()) TypeError("string");
    return std::string(str());
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    if (!is_string()) TypeError("string");
    return str();
  } else if constexpr (json_detail::IsVector<T>::value) {
    if (!is_array()) TypeError("array");
    T out;
    out.reserve(size());
    for (Json e : *this) out.push_back(e.get<typename T::value_type>());
    return out;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return ToNlohmann();
  } else {
    static_assert(sizeof(T) == 0, "no reading of this type from JSON");
  }
}

inline Json::Type Json::type() const { return doc_ ? doc_->values_[index_].type : Type::null; }

inline const char* Json::type_name() const {
  switch (type()) {
    case Type::null: return "null";
    case Type::boolean: return "boolean";
    case Type::string: return "string";
    case Type::array: return "array";
    case Type::object: return "object";
    default: return "number";
  }
}

inline size_t Json::size() const {
  switch (type()) {
    case Type::null: return 0;
    case Type::array:
    case Type::object: return doc_->values_[index_].v.span.count;
    default: return 1;
  }
}

inline Json Json::operator[](size_t i) const {
  if (!is_array() || i >= size()) return {};
  return {doc_, doc_->elements_[doc_->values_[index_].v.span.first + i]};
}

inline long Json::member_index(std::string_view key) const {
  if (!is_object()) return -1;
  const auto& span = doc_->values_[index_].v.span;
  auto first = doc_->members_.begin() + span.first, last = first + span.count;
  std::string_view chars(doc_->chars_);
  auto it = std::lower_bound(first, last, key, [chars](const JsonDoc::MemberEntry& m, std::string_view k) {
    return chars.substr(m.keyAt, m.keyLength) < k;
  });
  if (it == last || chars.substr(it->keyAt, it->keyLength) != key) return -1;
  return static_cast<long>(it - first);
}

inline JsonIterator Json::begin() const { return {*this, 0}; }
inline JsonIterator Json::end() const { return {*this, size()}; }
inline JsonItems Json::items() const { return {*this}; }

inline JsonMember Json::member(size_t i) const {
  const auto& m = doc_->members_[doc_->values_[index_].v.span.first + i];
  return {std::string_view(doc_->chars_).substr(m.keyAt, m.keyLength), Json(doc_, m.value)};
}

inline Json Json::find(std::string_view key) const {
  long i = member_index(key);
  return i < 0 ? Json() : member(static_cast<size_t>(i)).value;
}

inline Json Json::at(size_t i) const {
  if (!is_array())
    throw nlohmann::json::type_error::create(304, std::string("cannot use at() with ") + type_name(),
                                             static_cast<const nlohmann::json*>(nullptr));
  if (i >= size())
    throw nlohmann::json::out_of_range::create(401, "array index " + std::to_string(i) + " is out of range",
                                               static_cast<const nlohmann::json*>(nullptr));
  return (*this)[i];
}

inline Json Json::at(std::string_view key) const {
  if (!is_object())
    throw nlohmann::json::type_error::create(304, std::string("cannot use at() with ") + type_name(),
                                             static_cast<const nlohmann::json*>(nullptr));
  Json v = find(key);
  if (!v)
    throw nlohmann::json::out_of_range::create(403, "key '" + std::string(key) + "' not found",
                                               static_cast<const nlohmann::json*>(nullptr));
  return v;
}

inline Json JsonIterator::operator*() const {
  if (of_.is_array()) return of_[i_];
  if (of_.is_object()) return of_.member(i_).value;
  return of_;
}

inline std::string_view Json::str() const {
  if (!is_string()) return {};
  const auto& span = doc_->values_[index_].v.span;
  return std::string_view(doc_->chars_).substr(span.first, span.count);
}

inline bool Json::Bool() const { return doc_->values_[index_].v.b; }

template <class T>
T Json::Number() const {
  const auto& v = doc_->values_[index_];
  if (v.type == Type::integer) return static_cast<T>(v.v.i);
  if (v.type == Type::unsigned_integer) return static_cast<T>(v.v.u);
  // A real that the type cannot hold is refused: the cast would be undefined.
  double d = v.v.d;
  if constexpr (std::is_floating_point_v<T>) {
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) RangeError("a number");
  } else {
    if (!(d > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
          d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0))
      RangeError("a whole number");
  }
  return static_cast<T>(d);
}

inline void Json::RangeError(const char* wanted) const {
  throw nlohmann::json::out_of_range::create(406, dump() + " is beyond the range of " + wanted,
                                             static_cast<const nlohmann::json*>(nullptr));
}

inline void Json::TypeError(const char* wanted) const {
  throw nlohmann::json::type_error::create(302, std::string("type must be ") + wanted + ", but is " + type_name(),
                                           static_cast<const nlohmann::json*>(nullptr));
}

inline void Json::ValueError() const {
  throw nlohmann::json::type_error::create(306, std::string("cannot use value() with ") + type_name(),
                                           static_cast<const nlohmann::json*>(nullptr));
}

inline nlohmann::json Json::ToNlohmann() const {
  switch (type()) {
    case Type::null: return nullptr;
    case Type::boolean: return Bool();
    case Type::integer: return doc_->values_[index_].v.i;
    case Type::unsigned_integer: return doc_->values_[index_].v.u;
    case Type::real: return doc_->values_[index_].v.d;
    case Type::string: return std::string(str());
    case Type::array: {
      nlohmann::json a = nlohmann::json::array();
      for (Json e : *this) a.push_back(e.ToNlohmann());
      return a;
    }
    case Type::object: {
      nlohmann::json o = nlohmann::json::object();
      for (auto [k, v] : items()) o[std::string(k)] = v.ToNlohmann();
      return o;
    }
  }
  return nullptr;
}

}  // namespace eng
