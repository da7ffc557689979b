// Reading configuration records from JSON: fields are matched by name, absent fields keep their
// defaults, unknown fields are ignored, and a field of the wrong JSON type is an error.
#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"

namespace Varnok {

// A configuration file that is missing or does not fit its record.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int>) {
    if (!it->is_number()) throw std::invalid_argument(std::string("field ") + key + " must be a number");
  }
  out = it->template get<T>();
}

// A list of records, each read by `readOne(json, record)`.
template <class T, class Fn>
void ReadList(const nlohmann::json& j, const char* key, std::vector<T>& out, Fn readOne) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) throw std::invalid_argument(std::string("field ") + key + " must be an array");
  out.clear();
  for (auto& e : *it) {
    if (!e.is_object()) throw std::invalid_argument(std::string("entries of ") + key + " must be objects");
    T rec;
    readOne(e, rec);
    out.push_back(std::move(rec));
  }
}

// Loads the built-in text file `path` and fills a root record with `read(json, root)`.
// Throws ConfigError naming the file and the parser's message.
template <class Root, class Fn>
std::shared_ptr<Root> LoadConfigFile(const std::string& path, Fn read) {
  auto text = eng::World::Current().resources().LoadText(path);
  if (!text) throw ConfigError(path + ": file not found in the built-in resources");
  auto root = std::make_shared<Root>();
  try {
    auto j = nlohmann::json::parse(*text);
    if (!j.is_object()) throw std::invalid_argument("the file must hold one JSON object");
    read(j, *root);
  } catch (const std::exception& e) {
    throw ConfigError(path + ": " + e.what());
  }
  return root;
}

}  // namespace Varnok
