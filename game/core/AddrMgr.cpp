/*
 * Answers asset requests by address from one map per kind, loading through the world's catalogue
 * on a miss. The getters for templates, sprites, materials and sounds share one lookup routine,
 * while the render texture has a single member of its own. Handles from all loads gather in one
 * list, which is given back when the component is destroyed. Instance gives null until Awake has
 * run.
 */
#include "game/core/AddrMgr.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/Consts.h"

namespace Varnok {

namespace {
struct AddrMgrSlot {
  AddrMgr* instance = nullptr;
};
}  // namespace

AddrMgr* AddrMgr::Instance() { return eng::World::Current().Single<AddrMgrSlot>().instance; }

void AddrMgr::Awake() { world().Single<AddrMgrSlot>().instance = this; }

void AddrMgr::OnDestroy() {
  for (auto& h : _handles) world().catalogue().Release(h);
  _handles.clear();
  // Another instance may have taken the slot since, and it must stay reachable.
  auto& slot = world().Single<AddrMgrSlot>();
  if (slot.instance == this) slot.instance = nullptr;
}

// The kind serves the catalogue query and the log; `load` picks the matching catalogue method and
// fills in the handle.
template <class T, class LoadFn>
std::shared_ptr<T> AddrMgr::Cached(eng::AssetKind kind, std::map<std::string, std::shared_ptr<T>>& cache,
                                   const std::string& path, LoadFn load) {
  auto& catalogue = world().catalogue();
  auto it = cache.find(path);
  if (it != cache.end() && (it->second || !catalogue.Has(kind, path))) return it->second;
  // Tested after the cache, so assets already held are still answered.
  if (!catalogue.initialized()) {
    eng::Log("asked for the ", eng::AssetKindName(kind), " \"", path, "\" before the asset catalogue is set up");
    return nullptr;
  }
  eng::LoadHandle h;
  auto result = load(catalogue, path, h);
  cache[path] = result;  // a failed load caches null, and later requests get that null
  // Kept for a null result too, so a miss that is loaded again later adds a second handle for the
  // same path.
  _handles.push_back(h);
  return result;
}

std::shared_ptr<const eng::Template> AddrMgr::GetLoadedPrefab(const std::string& path) {
  // The UI root always comes from the built-in resources.
  if (path == EnumsUI::Node) return nullptr;
  return Cached(eng::AssetKind::Template, _loadedPrefab, path, [](eng::AssetCatalogue& c, const std::string& p, eng::LoadHandle& h) {
    return c.LoadTemplate(p, h);
  });
}

std::shared_ptr<eng::Sprite> AddrMgr::GetLoadedSprite(const std::string& path) {
  return Cached(eng::AssetKind::Sprite, _loadedSprite, path, [](eng::AssetCatalogue& c, const std::string& p, eng::LoadHandle& h) {
    return c.LoadSprite(p, h);
  });
}

std::shared_ptr<eng::Material> AddrMgr::GetLoadedMaterial(const std::string& path) {
  return Cached(eng::AssetKind::Material, _loadedMaterial, path, [](eng::AssetCatalogue& c, const std::string& p, eng::LoadHandle& h) {
    return c.LoadMaterial(p, h);
  });
}

std::shared_ptr<eng::AudioClip> AddrMgr::GetLoadedAudio(const std::string& path) {
  return Cached(eng::AssetKind::AudioClip, _loadedAudioClip, path, [](eng::AssetCatalogue& c, const std::string& p, eng::LoadHandle& h) {
    return c.LoadAudioClip(p, h);
  });
}

std::shared_ptr<eng::RenderTexture> AddrMgr::GetRenderTexture(const std::string& path) {
  // A null result leaves the member empty, so the next call loads again with its own path.
  if (_renderTexture) return _renderTexture;
  eng::LoadHandle h;
  _renderTexture = world().catalogue().LoadRenderTexture(path, h);
  _handles.push_back(h);
  return _renderTexture;
}

}  // namespace Varnok
