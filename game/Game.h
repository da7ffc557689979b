// The game as the front ends see it: its components, its first scene and its state snapshot.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {
class World;
class ComponentRegistry;
}  // namespace eng

namespace Varnok {

// Content folders built into this copy of the game: the source tree's assets and the build's
// generated content.
std::vector<std::string> DefaultAssetRoots();
void RegisterComponents(eng::ComponentRegistry& registry);
// Loads the first scene ("Scenes/Main" of the built-in resources); its GameStart runs start-up.
void StartGame(eng::World& world);
// What the game looks like now, as JSON (the runner's --dump-state).
nlohmann::json StateSnapshot(eng::World& world);

}  // namespace Varnok
