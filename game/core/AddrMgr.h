// Loads assets from the catalogue by address the first time they are asked for, blocking until
// the load is done, and answers every later request from a cache per kind.
//
// A miss is cached as null too, with two exceptions that keep an early or stale miss from hiding
// an asset for the rest of the run: a request made before the catalogue is set up is answered
// null without asking it or caching anything, and a cached null is asked again once the
// catalogue knows the address.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

namespace Varnok {

class AddrMgr : public eng::Component {
 public:
  static AddrMgr* Instance();
  void Awake() override;
  // Releases every load handle, in the order the loads were made.
  void OnDestroy() override;

  std::shared_ptr<const eng::Template> GetLoadedPrefab(const std::string& path);
  std::shared_ptr<eng::Sprite> GetLoadedSprite(const std::string& path);
  std::shared_ptr<eng::Material> GetLoadedMaterial(const std::string& path);
  std::shared_ptr<eng::AudioClip> GetLoadedAudio(const std::string& path);
  // The one render texture: loaded from `path` on the first call, then the same whatever `path`.
  std::shared_ptr<eng::RenderTexture> GetRenderTexture(const std::string& path);

  size_t handleCount() const { return _handles.size(); }

 private:
  template <class T, class LoadFn>
  std::shared_ptr<T> Cached(eng::AssetKind kind, std::map<std::string, std::shared_ptr<T>>& cache,
                            const std::string& path, LoadFn load);

  std::map<std::string, std::shared_ptr<const eng::Template>> _loadedPrefab;
  std::map<std::string, std::shared_ptr<eng::Sprite>> _loadedSprite;
  std::map<std::string, std::shared_ptr<eng::Material>> _loadedMaterial;
  std::map<std::string, std::shared_ptr<eng::AudioClip>> _loadedAudioClip;
  std::shared_ptr<eng::RenderTexture> _renderTexture;
  std::vector<eng::LoadHandle> _handles;
};

}  // namespace Varnok
