#include "game/ContentCheck.h"

#include <set>
#include <stdexcept>
#include <string>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"
#include "game/characters/SkinConfig.h"
#include "game/core/Consts.h"

namespace Varnok::ContentCheck {

namespace {

// What one run has parsed: held until the run ends (or longer by the caller) so that a file is
// read and parsed once however many tables name it, and a catalogue template that two tables
// name is built once.
struct Seen {
  std::vector<std::shared_ptr<const eng::Template>> held;
  std::set<std::string, std::less<>> checked;
};

// The pictures a screen's images name are loaded only when the screen opens: each must be in the
// catalogue.
void CheckPictures(const eng::NodeDesc& node, const eng::AssetCatalogue& catalogue) {
  for (const eng::ComponentDesc& c : node.components) {
    if (c.type != "Image" && c.type != "RawImage") continue;
    auto named = [&](const char* field, eng::AssetKind kind) {
      std::string_view name = c.fields.find(field).str();
      if (name.empty()) return;
      if (!catalogue.Has(kind, std::string(name)))
        throw std::runtime_error("node \"" + node.name + "\" names the " + eng::AssetKindName(kind) + " \"" +
                                 std::string(name) + "\", which the catalogue does not hold");
    };
    named(c.type == "Image" ? "sprite" : "texture", eng::AssetKind::Sprite);
    if (c.type == "RawImage") named("renderTexture", eng::AssetKind::RenderTexture);
  }
  for (const eng::NodeDesc& child : node.children) CheckPictures(child, catalogue);
}

void CheckScreens(eng::World& world, Seen& seen) {
  for (const std::string& name : world.resources().TemplateNames("UI")) {
    // A file that does not parse throws here, naming its path.
    auto tpl = world.resources().LoadTemplate("UI/" + name);
    if (!tpl) continue;
    seen.held.push_back(tpl);
    try {
      world.CheckTemplate(*tpl);
      CheckPictures(tpl->root, world.catalogue());
    } catch (const std::exception& e) {
      throw std::runtime_error("UI/" + name + ": " + e.what());
    }
  }
}

void Require(const eng::AssetCatalogue& catalogue, eng::AssetKind kind, const std::string& address,
             const std::string& table, const std::string& where) {
  if (!catalogue.Has(kind, address))
    throw std::runtime_error(table + ": " + where + " names the " + eng::AssetKindName(kind) + " \"" + address +
                             "\", which the catalogue does not hold");
}

// A catalogue template the game instantiates later (a worn accessory, a character): it parses
// (the parser names its file) and builds.
void CheckCatalogueTemplate(eng::World& world, const std::string& address, Seen& seen) {
  if (!seen.checked.insert(address).second) return;
  auto tpl = world.catalogue().PeekTemplate(address);
  if (!tpl) return;
  seen.held.push_back(tpl);
  try {
    world.CheckTemplate(*tpl);
  } catch (const std::exception& e) {
    throw std::runtime_error("the catalogue's template " + address + ": " + e.what());
  }
}

void CheckOutfits(eng::World& world, Seen& seen) {
  const eng::AssetCatalogue& catalogue = world.catalogue();
  for (const auto& [list, items] : SkinConfig::_skinConfig().dic)
    for (size_t i = 0; i < items.size(); ++i)
      Require(catalogue, eng::AssetKind::Material, items[i].name, "Json/Skin",
              "item " + std::to_string(i) + " of \"" + list + "\"");
  for (const auto& [list, items] : AccessoryConfig::_accessoryConfig().dic)
    for (size_t i = 0; i < items.size(); ++i) {
      std::string where = "item " + std::to_string(i) + " of \"" + list + "\"";
      Require(catalogue, eng::AssetKind::Template, items[i].name, "Json/Accessories", where);
      CheckCatalogueTemplate(world, items[i].name, seen);
      if (!items[i].toolBg.empty())
        Require(catalogue, eng::AssetKind::Sprite, items[i].toolBg, "Json/Accessories", where);
    }
}

void CheckSceneTemplates(eng::World& world, Seen& seen) {
  for (const char* address : {EnumsPrefab::Map, EnumsPrefab::Dog, EnumsPrefab::Frog, EnumsPrefab::Monkey,
                              EnumsPrefab::Cube, EnumsPrefab::Bomb, EnumsPrefab::Fog, EnumsPrefab::Xuanze}) {
    if (!world.catalogue().Has(eng::AssetKind::Template, address))
      throw std::runtime_error(std::string("the catalogue holds no template \"") + address + "\"");
    CheckCatalogueTemplate(world, address, seen);
  }
}

}  // namespace

std::vector<std::shared_ptr<const eng::Template>> Run(eng::World& world) {
  Seen seen;
  CheckScreens(world, seen);
  CheckOutfits(world, seen);
  CheckSceneTemplates(world, seen);
  return std::move(seen.held);
}

}  // namespace Varnok::ContentCheck
