#include "game/Game.h"

#include <stdexcept>

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/board/LevelConfig.h"
#include "game/core/GameStart.h"
#include "game/core/MapNode.h"
#include "game/outfits/SkinConfig.h"
#include "game/progression/LuckConfig.h"
#include "game/progression/MissionConfig.h"
#include "game/screens/AddrMgr.h"

namespace Varnok {

std::vector<std::string> DefaultAssetRoots() { return {FERNLOCK_ASSET_DIR, FERNLOCK_GENERATED_DIR}; }

void RegisterComponents(eng::ComponentRegistry& r) {
  r.Register<GameStart>("GameStart");
  r.Register<MapNode>("MapNode");
  r.Register<AddrMgr>("AddrMgr");
}

void StartGame(eng::World& world) {
  auto scene = world.resources().LoadTemplate("Scenes/Main");
  if (!scene) throw std::runtime_error("the first scene (builtin/Scenes/Main.json) is missing");
  world.LoadScene(*scene);
}

nlohmann::json StateSnapshot(eng::World& world) {
  nlohmann::json s;
  s["frame"] = world.time().frameCount();
  s["time"] = world.time().time();
  s["clock"] = world.clock().Now().ToString();
  s["seed"] = world.random().seed();
  s["maxLevel"] = LevelConfig::GetMaxLv();
  s["screens"] = nlohmann::json::array();
  nlohmann::json roots = nlohmann::json::array();
  for (size_t i = 0; i < world.rootCount(); ++i) roots.push_back(world.GetRoot(i)->name());
  s["sceneRoots"] = roots;
  s["mapReady"] = MapNode::instance() != nullptr;
  return s;
}

}  // namespace Varnok
