// Loading configuration files from the built-in resources; the reading rules are in ConfigValue.h.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "game/core/ConfigValue.h"

namespace Varnok {

// Loads the built-in text file `path` and fills a root record with `read(json, root)`.
// Throws ConfigError naming the file and the parser's message.
template <class Root, class Fn>
std::shared_ptr<Root> LoadConfigFile(const std::string& path, Fn read) {
  auto text = eng::World::Current().resources().LoadText(path);
  if (!text) throw ConfigError(path + ": file not found in the built-in resources");
  try {
    return std::make_shared<Root>(ParseConfigText<Root>(*text, read));
  } catch (const std::exception& e) {
    throw ConfigError(path + ": " + e.what());
  }
}

}  // namespace Varnok
