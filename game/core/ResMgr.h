// The facade through which the game fetches assets; UI templates fall back to the built-in
// resources under "UI/".
#pragma once
#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"

namespace Varnok {

class ResMgr {
 public:
  static ResMgr& Instance() { return eng::World::Current().Single<ResMgr>(); }
  std::shared_ptr<const eng::Template> GetUILoadRes(const std::string& path);
  std::shared_ptr<const eng::Template> GetPrefabLoadRes(const std::string& path);
  std::shared_ptr<eng::Sprite> GetImgLoadRes(const std::string& path);
  std::shared_ptr<eng::Material> GetMatLoadRes(const std::string& path);
  std::shared_ptr<eng::AudioClip> GetLoadAudioRes(const std::string& path);
};

}  // namespace Varnok
