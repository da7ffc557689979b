/*
 * Gives game code one place to fetch loaded assets by path, passing each request to the AddrMgr in
 * the scene; screen templates alone have a second source.
 */
#include "game/screens/ResMgr.h"

#include <stdexcept>

#include "engine/assets/AssetCatalogue.h"
#include "game/screens/AddrMgr.h"

namespace Varnok {

namespace {
// Fetched anew for each request, so no pointer is kept here. A request without an AddrMgr instance
// throws.
AddrMgr& Loader() {
  AddrMgr* a = AddrMgr::Instance();
  if (!a) throw std::logic_error("the asset loader (AddrMgr) is not in the scene");
  return *a;
}
}  // namespace

// A prefab already loaded wins; otherwise the template is read from the world's resources, so
// "Notify" becomes "UI/Notify".
std::shared_ptr<const eng::Template> ResMgr::GetUILoadRes(const std::string& path) {
  if (auto t = Loader().GetLoadedPrefab(path)) return t;
  return eng::World::Current().resources().LoadTemplate("UI/" + path);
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
