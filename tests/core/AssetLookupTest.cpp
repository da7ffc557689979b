#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "engine/sound/Wav.h"
#include "support/TestWorld.h"
#include "game/core/AddrMgr.h"
#include "game/core/ResMgr.h"

using namespace Varnok;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

namespace {

// A PNG's signature and header chunk (8-bit RGBA) are all a sprite needs until it is drawn.
std::string TinyPng(int w, int h) {
  std::string s = "\x89PNG\r\n\x1a\n";
  s += std::string("\0\0\0\x0dIHDR", 8);
  for (int v : {w, h})
    for (int sh : {24, 16, 8, 0}) s += static_cast<char>((v >> sh) & 0xff);
  s += std::string("\x08\x06\0\0\0", 5);
  return s;
}

class AssetLookupTest : public ::testing::Test {
 protected:
  AssetLookupTest() {
    dir.Write("catalogue/templates/Star.json", R"({"name":"Star"})");
    dir.Write("catalogue/sprites/Star.png", TinyPng(4, 2));
    dir.Write("catalogue/materials/Star.json", R"({"color":[1,0.8,0,1]})");
    dir.Write("catalogue/templates/UINode.json", R"({"name":"CatalogueRoot"})");
    dir.Write("builtin/UI/UINode.json", R"({"name":"UINode"})");
    dir.Write("builtin/UI/OnlyBuiltIn.json", R"({"name":"OnlyBuiltIn"})");
    dir.Write("catalogue/rendertextures/3dui.json", R"({"width":256,"height":256})");
    dir.Write("catalogue/rendertextures/other.json", R"({"width":8,"height":8})");
    w = std::make_unique<TestWorld>(WorldOptions{.gameContent = false, .extraRoots = {dir.path()}});
    addr = (*w)->CreateNode("Systems")->AddComponent<AddrMgr>();
  }
  int Loads(eng::AssetKind k) { return (*w)->catalogue().loadCount(k); }
  TempDir dir;
  std::unique_ptr<TestWorld> w;
  AddrMgr* addr = nullptr;
};

TEST_F(AssetLookupTest, EachAddressIsLoadedOncePerKind) {
  auto t1 = ResMgr::Instance().GetPrefabLoadRes("Star");
  auto t2 = ResMgr::Instance().GetPrefabLoadRes("Star");
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(Loads(eng::AssetKind::Template), 1);
  auto sprite = ResMgr::Instance().GetImgLoadRes("Star");  // same name, other kind: no collision
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->width, 4);
  EXPECT_EQ(ResMgr::Instance().GetMatLoadRes("Star")->color.g, 0.8f);
  EXPECT_EQ(Loads(eng::AssetKind::Sprite), 1);
  EXPECT_EQ(Loads(eng::AssetKind::Material), 1);
  EXPECT_EQ(AddrMgr::Instance(), addr);
}

TEST_F(AssetLookupTest, MissingAddressesAnswerNullOnceAndStayCached) {
  LogCapture log;
  EXPECT_EQ(ResMgr::Instance().GetPrefabLoadRes("Nowhere"), nullptr);
  EXPECT_EQ(ResMgr::Instance().GetPrefabLoadRes("Nowhere"), nullptr);
  EXPECT_EQ(Loads(eng::AssetKind::Template), 1);
  EXPECT_EQ(ResMgr::Instance().GetLoadAudioRes("Nowhere"), nullptr);
  EXPECT_EQ(log.lines().size(), 2u);  // one line per kind and address
  EXPECT_THROW((*w)->Instantiate(ResMgr::Instance().GetPrefabLoadRes("Nowhere").get()), std::runtime_error);
}

TEST_F(AssetLookupTest, UiRootAndFallbackComeFromTheBuiltInResources) {
  auto root = ResMgr::Instance().GetUILoadRes("UINode");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "UINode");  // not the catalogue's template of that address
  EXPECT_EQ(Loads(eng::AssetKind::Template), 0);

  int before = (*w)->resources().requestCount();
  auto a = ResMgr::Instance().GetUILoadRes("OnlyBuiltIn");
  auto b = ResMgr::Instance().GetUILoadRes("OnlyBuiltIn");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "OnlyBuiltIn");
  EXPECT_EQ(Loads(eng::AssetKind::Template), 0);            // the catalogue holds none: not asked
  EXPECT_EQ((*w)->resources().requestCount(), before + 2);  // the built-in folder each time
  EXPECT_EQ(a, b);
}

TEST_F(AssetLookupTest, OneRenderTextureAndHandlesReleasedOnDestroy) {
  auto first = addr->GetRenderTexture("3dui");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(addr->GetRenderTexture("other"), first);
  EXPECT_EQ(Loads(eng::AssetKind::RenderTexture), 1);
  ResMgr::Instance().GetPrefabLoadRes("Star");
  EXPECT_EQ((*w)->catalogue().liveHandles(), 2u);
  (*w)->Destroy(addr->node());
  (*w)->FlushDestroyed();
  EXPECT_EQ((*w)->catalogue().liveHandles(), 0u);
}

// The music's old fault: the sound component asked for its clip before start-up had set up the
// catalogue, the miss was cached, and the clip stayed missing for the whole run.
void WriteClip(const TempDir& dir, const std::string& name) {
  eng::PcmSound s;
  s.sampleRate = 8000;
  s.channels = 1;
  s.samples = {0, 1000, 0, -1000};
  std::string error;
  std::filesystem::create_directories(dir.path() + "/catalogue/audio");
  ASSERT_TRUE(eng::WriteWav(dir.path() + "/catalogue/audio/" + name + ".wav", s, error)) << error;
}

TEST(AssetLookupEarly, AMissBeforeSetUpOrBeforeTheAddressExistedHidesNothing) {
  TempDir dir;
  WriteClip(dir, "bgm");
  eng::WorldConfig cfg;
  cfg.assetRoots = {dir.path()};
  cfg.dataDir = dir.path();
  eng::World w(cfg);
  auto* addr = w.CreateNode("Systems")->AddComponent<AddrMgr>();
  LogCapture log;
  EXPECT_EQ(addr->GetLoadedAudio("bgm"), nullptr);  // too early: answered, not asked, not kept
  EXPECT_TRUE(log.Contains("before the asset catalogue is set up"));
  EXPECT_EQ(w.catalogue().loadCount(eng::AssetKind::AudioClip), 0);
  w.catalogue().InitializeAsync();
  auto clip = addr->GetLoadedAudio("bgm");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name, "bgm");

  // A true miss is cached as null and not asked again ...
  EXPECT_EQ(addr->GetLoadedAudio("press"), nullptr);
  EXPECT_EQ(addr->GetLoadedAudio("press"), nullptr);
  EXPECT_EQ(w.catalogue().loadCount(eng::AssetKind::AudioClip), 2);
  // ... until the catalogue knows the address.
  WriteClip(dir, "press");
  w.catalogue().InitializeAsync();
  ASSERT_NE(addr->GetLoadedAudio("press"), nullptr);
  EXPECT_EQ(w.catalogue().loadCount(eng::AssetKind::AudioClip), 3);
}

}  // namespace

// A parsed template is shared while somebody holds it and let go when nobody does: the next
// request parses the file again (seen here by the file having changed in between). A template
// nested in another is copied into it, so holding the outer one keeps only the outer one.
TEST_F(AssetLookupTest, TemplatesStayParsedOnlyWhileHeld) {
  auto& resources = (*w)->resources();
  auto& catalogue = (*w)->catalogue();
  dir.Write("catalogue/templates/Outer.json", R"({"name":"Outer","children":[{"template":"Star"}]})");
  catalogue.InitializeAsync();
  struct Case {
    std::function<std::shared_ptr<const eng::Template>()> load;
    std::function<size_t()> cached;
    std::string file, name;
  };
  const Case cases[] = {
      {[&] { return resources.LoadTemplate("UI/OnlyBuiltIn"); }, [&] { return resources.cachedTemplates(); },
       "builtin/UI/OnlyBuiltIn.json", "OnlyBuiltIn"},
      {[&] { return catalogue.PeekTemplate("Star"); }, [&] { return catalogue.cachedTemplates(); },
       "catalogue/templates/Star.json", "Star"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto held = c.load();
    ASSERT_NE(held, nullptr);
    dir.Write(c.file, R"({"name":"Rewritten"})");
    EXPECT_EQ(c.load(), held);  // still held: not parsed again
    EXPECT_EQ(c.cached(), 1u);
    held.reset();
    EXPECT_EQ(c.cached(), 0u);
    auto again = c.load();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "Rewritten");
    dir.Write(c.file, "{\"name\":\"" + c.name + "\"}");
  }
  auto outer = catalogue.PeekTemplate("Outer");
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->root.children.size(), 1u);
  EXPECT_EQ(outer->root.children[0].name, "Star");
  EXPECT_EQ(catalogue.cachedTemplates(), 1u);
  EXPECT_TRUE(resources.HasTemplate("UI/OnlyBuiltIn"));
  EXPECT_FALSE(resources.HasTemplate("UI/Nowhere"));
}
