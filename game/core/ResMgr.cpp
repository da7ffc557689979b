#include "game/core/ResMgr.h"

#include <stdexcept>

#include "engine/assets/AssetCatalogue.h"
#include "game/core/AddrMgr.h"

namespace Varnok {

namespace {
AddrMgr& Loader() {
  AddrMgr* a = AddrMgr::Instance();
  if (!a) throw std::logic_error("the asset loader (AddrMgr) is not in the scene");
  return *a;
}
}  // namespace

std::shared_ptr<const eng::Template> ResMgr::GetUILoadRes(const std::string& path) {
  // The catalogue first, then the built-in "UI/" folder. Asking the catalogue only when it holds
  // the screen keeps its "no template" line for screens that are missing from both.
  auto& world = eng::World::Current();
  if (world.catalogue().Has(eng::AssetKind::Template, path))
    if (auto t = Loader().GetLoadedPrefab(path)) return t;
  if (auto t = world.resources().LoadTemplate("UI/" + path)) return t;
  return Loader().GetLoadedPrefab(path);
}

std::shared_ptr<const eng::Template> ResMgr::GetPrefabLoadRes(const std::string& path) {
  return Loader().GetLoadedPrefab(path);
}

std::shared_ptr<eng::Sprite> ResMgr::GetImgLoadRes(const std::string& path) { return Loader().GetLoadedSprite(path); }

std::shared_ptr<eng::Material> ResMgr::GetMatLoadRes(const std::string& path) {
  return Loader().GetLoadedMaterial(path);
}

std::shared_ptr<eng::AudioClip> ResMgr::GetLoadAudioRes(const std::string& path) {
  return Loader().GetLoadedAudio(path);
}

}  // namespace Varnok
