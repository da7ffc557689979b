// The game in a browser: the page's module loads its packed content, makes the sound effects in
// its file system (synthesised here rather than sent), reads the saves back from IndexedDB, then
// runs the world on the browser's animation frames through the web front end.
// The page (app/web/index.html) reaches the game through a few exported calls: the state
// snapshot (the same JSON as the runner's --dump-state), where a control or a tile lies on the
// page, and the frame cost on the page's own timer.
#include <emscripten.h>

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ads/AdService.h"
#include "engine/ads/AdStandInView.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Node.h"
#include "engine/text/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/WebFrontEnd.h"
#include "engine/web/WebStorage.h"
#include "game/Game.h"
#include "game/board/Block.h"
#include "game/board/BlockMgr.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/DragMgr.h"
#include "game/core/Consts.h"
#include "game/core/UIMgr.h"
#include "tools/synth/EffectClips.h"

namespace {

constexpr const char* kDataDir = "/data";
// The font subset of the game's own texts, packed with the content (tools/web/subset_font.py).
constexpr const char* kFontPath = "/content/font/ui.ttf";

EM_JS(void, PageStarted, (), {
  if (typeof window.fernlockStarted === "function") window.fernlockStarted();
});
EM_JS(void, PageFailed, (const char* why), {
  if (typeof window.fernlockFailed === "function") window.fernlockFailed(UTF8ToString(why));
});

struct WebGame {
  std::unique_ptr<eng::WebFrontEnd> front;
  std::unique_ptr<eng::World> world;
  double startupMs = 0;
  std::string answer;  // the text handed to the page by the last call
  bool announced = false;  // the page was told of the game's first drawn frame
};

WebGame& Game() {
  static WebGame game;
  return game;
}

void Loop(double now);

void Start(double t0) {
  WebGame& g = Game();
  std::string error;
  g.front = std::make_unique<eng::WebFrontEnd>();
  if (!g.front->Open(error)) {
    eng::Log(error);
    PageFailed(error.c_str());
    g.front.reset();
    return;
  }
  // The effects, the same bytes the desktop build writes, before the world lists its clips. A
  // failure costs the effects only: the game plays on without them.
  if (!synth::WriteEffectClips(std::string(FERNLOCK_GENERATED_DIR) + "/catalogue/audio", error)) {
    eng::Log("the sound effects could not be made: ", error);
    error.clear();
  }
  eng::WorldConfig cfg;
  cfg.assetRoots = Varnok::DefaultAssetRoots();
  cfg.dataDir = kDataDir;
  cfg.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  cfg.headless = false;
  g.world = std::make_unique<eng::World>(cfg);
  eng::World& w = *g.world;
  w.Single<eng::Fonts>().SetPath(kFontPath);
  g.front->Attach(w);
  auto& ads = eng::AdService::Of(w);
  ads.SetMode(eng::AdsMode::reward);
  ads.SetConsentOverride(std::nullopt);  // the player answers the privacy dialog, as on a phone
  eng::AttachAdPrivacyDialog(w);
  eng::AttachAdStandInView(w);
  Varnok::RegisterComponents(w.registry());
  Varnok::StartGame(w);
  g.startupMs = emscripten_get_now() - t0;
  g.front->Run([](double now) { Loop(now); });
}

void Loop(double now) {
  WebGame& g = Game();
  if (!g.world || !g.front) return;
  g.front->Frame(*g.world, now);
  // The page takes its own loader away in the same animation frame as the game's first picture,
  // so that the browser never shows both, nor neither.
  if (!g.announced && g.front->framesDrawn() > 0) {
    g.announced = true;
    PageStarted();
  }
  // What the frame saved goes to IndexedDB now, so a reload right after keeps it.
  eng::WebStorage::SyncIfChanged();
}

const char* Answer(const nlohmann::json& j) {
  Game().answer = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return Game().answer.c_str();
}

nlohmann::json PagePoint(eng::Vec2 picture) {
  eng::Vec2 p = Game().front->PageFromPicture(picture);
  return {p.x, p.y};
}

}  // namespace

extern "C" {

// The page hidden (1) or shown again (0): game time stands still while it is hidden, and what was
// saved is copied to IndexedDB now, since a hidden page may be closed or killed without a word.
EMSCRIPTEN_KEEPALIVE void fernlock_web_hidden(int hidden) {
  WebGame& g = Game();
  if (g.front) g.front->SetHidden(hidden != 0);
  eng::WebStorage::SyncIfChanged();
}

// The page is going away or being frozen: what was saved is copied to IndexedDB now.
EMSCRIPTEN_KEEPALIVE void fernlock_web_flush() { eng::WebStorage::SyncIfChanged(); }

// The state snapshot, as --dump-state writes it.
EMSCRIPTEN_KEEPALIVE const char* fernlock_state() {
  WebGame& g = Game();
  if (!g.world) return "null";
  nlohmann::json s = Varnok::StateSnapshot(*g.world);
  s["startupMs"] = g.startupMs;
  s["frames"] = g.world->time().frameCount();
  return Answer(s);
}

// The page position (CSS pixels from the canvas's top left) of a control's centre,
// "SCREEN/CHILD/PATH" of an open screen or of an overlay of the engine's own; null when there is
// no such control or it is hidden.
EMSCRIPTEN_KEEPALIVE const char* fernlock_where(const char* target) {
  WebGame& g = Game();
  if (!g.world || !target) return "null";
  std::string t = target;
  size_t slash = t.find('/');
  std::string screen = t.substr(0, slash), path = slash == std::string::npos ? "" : t.substr(slash + 1);
  eng::Node* root = nullptr;
  for (auto& e : Varnok::UIMgr::Instance().OpenScreens())
    if (e.name == screen) root = e.node;
  for (size_t i = 0; !root && i < g.world->rootCount(); ++i)
    if (eng::Node* n = g.world->GetRoot(i); n->name() == screen && n->activeSelf() && n->GetComponent<eng::Canvas>())
      root = n;
  eng::Node* control = !root ? nullptr : path.empty() ? root : root->Find(path);
  auto* rt = control && control->activeInHierarchy() ? control->GetComponent<eng::RectTransform>() : nullptr;
  if (!rt || !rt->rootCanvas()) return "null";
  return Answer(PagePoint(rt->ScreenCenter()));
}

// The page position of the HUD's flag icon, where a flag drag starts; null without the HUD.
EMSCRIPTEN_KEEPALIVE const char* fernlock_flag_icon() {
  for (auto& e : Varnok::UIMgr::Instance().OpenScreens())
    if (e.name == Varnok::EnumsUI::MainUI)
      if (auto* icon = e.node->GetComponentInChildren<Varnok::DragExt>())
        if (auto* rt = icon->node()->GetComponent<eng::RectTransform>()) return Answer(PagePoint(rt->ScreenCenter()));
  return "null";
}

// The page position of a board tile's top face; null when there is no such tile.
EMSCRIPTEN_KEEPALIVE const char* fernlock_tile(int row, int col) {
  WebGame& g = Game();
  Varnok::Block* tile = g.world ? Varnok::BlockMgr::Instance().GetBlock(row, col) : nullptr;
  Varnok::CameraMgr* cam = tile ? Varnok::CameraMgr::Instance() : nullptr;
  if (!cam || !cam->camera()) return "null";
  eng::Vec2 size = g.world->input().screenSize();
  eng::Mat4 vp = cam->camera()->ProjectionMatrix(size.x / size.y) * cam->camera()->ViewMatrix();
  // The middle of the tile's top face, where a finger puts a flag (the tile's own origin may lie
  // lower, inside its block).
  eng::Vec3 at = tile->GetTransform()->position();
  if (auto* box = tile->node()->GetComponentInChildren<eng::BoxCollider>())
    at = box->node()->localToWorldMatrix().MultiplyPoint(box->center + eng::Vec3{0, box->size.y * 0.5f, 0});
  eng::Vec3 ndc = vp.MultiplyPoint(at);
  return Answer(PagePoint({(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y}));
}

// The frame cost on the page's own timer (the last frame and the running average, ms), the world
// frames drawn and those that found nothing to draw, those that came at the moving pace and the
// seconds they took, whether the rasterizer is a software one,
// game time and whether the page is hidden, the copies of the saves made to IndexedDB, and the
// glyphs the browser's fonts drew.
EMSCRIPTEN_KEEPALIVE const char* fernlock_timing() {
  WebGame& g = Game();
  if (!g.front) return "null";
  return Answer({{"frames", g.world ? g.world->time().frameCount() : 0},
                 {"gameTime", g.world ? g.world->time().timeAsDouble() : 0.0},
                 {"hidden", g.front->hidden()},
                 {"lastFrameMs", g.front->lastFrameMs()},
                 {"averageFrameMs", g.front->averageFrameMs()},
                 {"drawn", g.front->framesDrawn()},
                 {"skipped", g.front->framesSkipped()},
                 {"movingFrames", g.front->movingFrames()},
                 {"movingSeconds", g.front->movingSeconds()},
                 {"software", g.front->software()},
                 {"storageSyncs", eng::WebStorage::syncsDone()},
                 {"storagePending", eng::WebStorage::changesPending()},
                 {"browserGlyphs", g.world->Single<eng::Fonts>().Default().fallbackGlyphs()}});
}

}  // extern "C"

int main() {
  double t0 = emscripten_get_now();
  eng::WebStorage::Mount(kDataDir, [t0] { Start(t0); });
  // The runtime stays: the page's events and animation frames run the game from here on.
  return 0;
}
