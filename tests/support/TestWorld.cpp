/*
 * Gives tests a game world on a throwaway directory and the means to drive it. NewGameWorld turns
 * the options into a world configuration, registers the game's components and settles the ad
 * consent; TestWorld ties such a world to a TempDir. StartAtHome and RunSeconds then move it
 * forward in fixed frames, so a test's timing does not depend on the machine's speed.
 */
#include "support/TestWorld.h"

#include <fstream>
#include <random>
#include <sstream>

#include "engine/ads/AdService.h"
#include "engine/assets/AssetCatalogue.h"
#include "game/Game.h"
#include "game/core/BaseUI.h"
#include "game/core/UIMgr.h"

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / ("fernlock-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(p);
  path_ = p.string();
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& rel, const std::string& text) const {
  fs::path p = fs::path(path_) / rel;
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the text is flushed before the
  // path is returned.
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

LogCapture::LogCapture() {
  // The sink holds `this`, so the object must stay where it is until its destructor puts the
  // previous sink back. Nested captures have to end in reverse order.
  previous_ = eng::SetLogSink([this](std::string_view l) { lines_.emplace_back(l); });
}

LogCapture::~LogCapture() { eng::SetLogSink(std::move(previous_)); }

bool LogCapture::Contains(const std::string& text) const {
  for (auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::unique_ptr<eng::World> NewGameWorld(const WorldOptions& o, const std::string& dataDir) {
  eng::WorldConfig cfg;
  cfg.assetRoots = o.extraRoots;
  if (o.gameContent)
    for (auto& r : Varnok::DefaultAssetRoots()) cfg.assetRoots.push_back(r);
  cfg.dataDir = dataDir;
  cfg.seed = o.seed;
  if (!o.clock.empty()) cfg.clockStart = eng::DateTime::Parse(o.clock);
  auto world = std::make_unique<eng::World>(cfg);
  Varnok::RegisterComponents(world->registry());
  // As a player who agreed to ads long ago: the privacy dialog is not part of these checks.
  eng::AdService::Of(*world).SetConsentOverride(eng::PrivacyConsent::granted);
  if (o.indexed) world->catalogue().InitializeAsync();
  return world;
}

// The member order matters: `data` is declared before `world`, so the directory exists when the
// world is built and is removed after the world is gone.
TestWorld::TestWorld(WorldOptions o) : world(NewGameWorld(o, data.path())) {}

void StartAtHome(eng::World& w) {
  Varnok::StartGame(w);
  RunSeconds(w, 6);
  if (auto* help = Varnok::UIMgr::Instance().GetUI("HelpUI")) help->CloseSelf();
}

void RunSeconds(eng::World& w, float seconds) {
  // Rounds to the nearest whole frame: 6 s gives 360 frames, and 0.01 s (0.6 of a frame) gives 1.
  int frames = static_cast<int>(seconds * 60 + 0.5f);
  for (int i = 0; i < frames; ++i) w.Frame(1 / 60.f);
}

}  // namespace testing_support
