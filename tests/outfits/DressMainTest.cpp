// The outfit shop in a whole started game, for what the launch scripts do not show: the daily
// mission counted on each selection of an unlocked item, skin unlocks shared by the three
// animals, the hidden character and the preview camera on only while the shop is open, and the
// camera's move in and back, and which characters are drawn small.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/scene/Node.h"
#include "game/characters/CameraMgr.h"
#include "game/characters/Role.h"
#include "game/characters/RoleMgr.h"
#include "game/core/UIMgr.h"
#include "game/outfits/DressMain.h"
#include "game/outfits/DressUnlock.h"
#include "game/outfits/PreviewUI.h"
#include "game/persistence/SimpleStorage.h"
#include "game/progression/MissionMgr.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::RunSeconds;
using testing_support::TestWorld;

namespace {

struct OpenShop {
  OpenShop() {
    testing_support::StartAtHome(*w);
    UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI)->btnDress->Press();
    RunSeconds(*w, 1);
    shop = UIMgr::Instance().GetUI<DressMain>(EnumsUI::DressMain);
  }
  TestWorld w;
  DressMain* shop = nullptr;
};

}  // namespace

TEST(DressMainTest, EachSelectionOfAnUnlockedItemCountsTheDressMission) {
  OpenShop s;
  ASSERT_NE(s.shop, nullptr);
  SimpleStorage::Instance().SetInt(DressStateKey(EnumDressPart::weaponR, 3), 1);
  s.shop->ClickSubTab(EnumDressPart::weaponR);
  Mission* dress = MissionMgr::Instance().GetMission(missionIndex::mission3);
  ASSERT_NE(dress, nullptr);
  int before = dress->progress;
  s.shop->SelectEntry(3);
  s.shop->SelectEntry(3);
  EXPECT_EQ(dress->progress, before + 2);
  // A free item is never marked unlocked and counts nothing.
  s.shop->SelectEntry(1);
  EXPECT_EQ(dress->progress, before + 2);
  EXPECT_EQ(SimpleStorage::Instance().GetInt(DressStateKey(EnumDressPart::weaponR, 1)), 0);
}

TEST(DressMainTest, ASkinUnlockedOnTheDogIsUnlockedForTheFrog) {
  OpenShop s;
  ASSERT_NE(s.shop, nullptr);
  s.shop->ClickSubTab(EnumDressPart::skin);
  s.shop->SelectEntry(2);
  EXPECT_EQ(s.shop->Shown()["wear"]["sprite"], "dil_kspdann");
  SimpleStorage::Instance().SetInt(DressStateKey(EnumDressPart::skin, 2), 1);
  // Wear the frog, then look at its skins.
  s.shop->ClickMainTab(EnumDressPart::Charac);
  s.shop->SelectEntry(1);
  s.shop->btnWear->Press();
  ASSERT_EQ(RoleMgr::Instance().GetMyRole()->GetPath(), "Frog");
  s.shop->ClickMainTab(EnumDressPart::dress);
  s.shop->ClickSubTab(EnumDressPart::skin);
  s.shop->SelectEntry(2);
  auto shown = s.shop->Shown();
  EXPECT_EQ(shown["wear"]["sprite"], "dil_zbanls");
  EXPECT_TRUE(shown["unlocked"][2]);
  EXPECT_EQ(s.shop->list().front()->GetPath(), "Frog");
}

TEST(DressMainTest, TheWornPictureLivesWhileTheShopIsOpenAndTheCameraComesBack) {
  OpenShop s;
  ASSERT_NE(s.shop, nullptr);
  CameraMgr* cam = CameraMgr::Instance();
  Role* me = RoleMgr::Instance().GetMyRole();
  // In the shop the camera stands 3 units in front of the character at its height.
  eng::Vec3 c = cam->node()->position(), p = me->GetTransform()->position();
  EXPECT_NEAR(c.y, p.y, 1e-3);
  EXPECT_NEAR(c.z, p.z - 3, 1e-3);
  // The worn outfit's picture: the hidden character far away, drawn by the preview camera.
  ASSERT_NE(s.shop->lastRole(), nullptr);
  EXPECT_TRUE(s.shop->lastRole()->GetObject()->activeInHierarchy());
  EXPECT_GT(s.shop->lastRole()->GetTransform()->position().x, 1000);
  ASSERT_NE(cam->roleCamera, nullptr);
  EXPECT_TRUE(cam->roleCamera->enabled());
  ASSERT_NE(cam->roleCamera->targetTexture, nullptr);
  s.shop->CloseSelf();
  RunSeconds(*s.w, 1);
  eng::Vec3 back = cam->node()->position();
  eng::Vec3 expected = p + eng::Vec3{0, 0, 6} + CameraMgr::OrbitOffset(10, 7);
  EXPECT_NEAR(back.y, expected.y, 1e-3);
  EXPECT_NEAR(back.z, expected.z, 1e-3);
  EXPECT_FALSE(s.shop->lastRole()->GetObject()->activeInHierarchy());
  EXPECT_FALSE(cam->roleCamera->enabled());
  EXPECT_TRUE(UIMgr::Instance().GetUI<PreviewUI>(EnumsUI::PreviewUI)->node()->activeSelf());
}

// The list's characters and the worn outfit's picture are drawn small (from coarse meshes), the
// player's character never: not while animals are tried on and worn (the worn picture's character
// goes back to its pool, from which the player's may come next), nor after the shop closes.
TEST(DressMainTest, OnlyTheListAndTheWornPictureAreDrawnSmall) {
  OpenShop s;
  ASSERT_NE(s.shop, nullptr);
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_FALSE(RoleMgr::Instance().GetMyRole()->drawnSmall());
    ASSERT_NE(s.shop->lastRole(), nullptr);
    EXPECT_TRUE(s.shop->lastRole()->drawnSmall());
    ASSERT_FALSE(s.shop->list().empty());
    for (Role* entry : s.shop->list()) EXPECT_TRUE(entry->drawnSmall());
  };
  check("opened");
  s.shop->ClickMainTab(EnumDressPart::Charac);
  for (size_t animal : {1, 0, 2, 0}) {
    s.shop->SelectEntry(animal);
    check("tried on");
    s.shop->btnWear->Press();
    check("worn");
  }
  s.shop->CloseSelf();
  RunSeconds(*s.w, 1);
  EXPECT_FALSE(RoleMgr::Instance().GetMyRole()->drawnSmall());
  EXPECT_FALSE(s.shop->lastRole()->drawnSmall());
}
