// The start's content check reads every screen, accessory and character of the shipped content;
// none of them stays parsed in memory afterwards unless something holds it.
#include <gtest/gtest.h>

#include "engine/assets/AssetCatalogue.h"
#include "game/ConfigMgr.h"
#include "game/ContentCheck.h"
#include "game/board/LevelConfig.h"
#include "support/TestWorld.h"

using testing_support::TestWorld;

TEST(ContentCheckTest, TheShippedContentPassesAndNoTemplateStaysCached) {
  TestWorld w;
  Varnok::ConfigMgr::InitConfigs();
  ASSERT_NO_THROW(Varnok::ContentCheck::Run(*w));
  EXPECT_EQ(w->resources().cachedTemplates(), 0u);
  EXPECT_EQ(w->catalogue().cachedTemplates(), 0u);
}
