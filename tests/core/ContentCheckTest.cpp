// The start's content check reads every screen, accessory and character of the shipped content;
// none of them stays parsed in memory afterwards unless something holds it.
#include <gtest/gtest.h>

#include "engine/assets/AssetCatalogue.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"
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

// A screen's file as the compact reader reads it: a repeated key keeps its last value (a broken
// value before it is not read at all), and a number no field can hold is refused, naming the
// screen and the field.
TEST(ContentCheckTest, ARepeatedKeyKeepsItsLastValueAndANumberBeyondItsFieldIsRefused) {
  struct Case {
    const char* components;
    const char* says;  // empty: the check passes
  } cases[] = {
      {R"([{"type": "RectTransform", "sizeDelta": "wide", "sizeDelta": [10, 20]}])", ""},
      {R"([{"type": "RectTransform", "sizeDelta": [10, 20], "sizeDelta": "wide"}])",
       "field \"sizeDelta\": [json.exception.type_error.302] type must be array, but is string"},
      {R"([{"type": "Text", "fontSize": 1e20}])",
       "field \"fontSize\": [json.exception.out_of_range.406] 1e+20 is beyond the range of a whole number"},
      {R"([{"type": "RectTransform", "pivot": [0.5, 1e300]}])",
       "field \"pivot\": [json.exception.out_of_range.406] 1e+300 is beyond the range of a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    testing_support::TempDir content;
    content.Write("builtin/UI/ZzCheck.json", std::string(R"({"name": "ZzCheck", "components": )") + c.components + "}");
    testing_support::WorldOptions o;
    o.extraRoots = {content.path()};
    TestWorld w(o);
    Varnok::ConfigMgr::InitConfigs();
    std::string error;
    try {
      Varnok::ContentCheck::Run(*w);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (*c.says == '\0') {
      EXPECT_EQ(error, "");
      auto* rect = w->Instantiate(w->resources().LoadTemplate("UI/ZzCheck").get())->GetComponent<eng::RectTransform>();
      ASSERT_NE(rect, nullptr);
      EXPECT_EQ(rect->sizeDelta().x, 10);
      EXPECT_EQ(rect->sizeDelta().y, 20);
    } else {
      EXPECT_EQ(error.rfind("UI/ZzCheck: ", 0), 0u) << error;
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}
