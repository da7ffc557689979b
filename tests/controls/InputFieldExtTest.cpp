// The name input's rules as the text changes: the counted limit, the empty name and masking,
// including word lists whose masking could feed itself ("*" listed, a word inside another).
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/controls/InputFieldExt.h"
#include "game/core/StrUtils.h"
#include "support/TestWorld.h"

using namespace Varnok;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

TEST(InputFieldExt, LimitEmptyAndMaskingSettleOnEveryText) {
  TempDir words;
  words.Write("builtin/Json/SentiWords.txt", "ab,b*,*,**,坏,坏蛋");
  TestWorld w(WorldOptions{.gameContent = false, .extraRoots = {words.path()}});
  StrUtils::LoadSentiWords();
  eng::Node* box = w->CreateNode("input");
  box->AddComponent<eng::RectTransform>();
  eng::Node* hintNode = w->CreateNode("hint", box);
  hintNode->AddComponent<eng::RectTransform>();
  auto* hint = hintNode->AddComponent<eng::Text>();
  auto* input = box->AddComponent<eng::InputField>();
  auto* ext = box->AddComponent<InputFieldExt>();
  ext->limit = 12;
  int changes = 0;
  input->onValueChanged.AddListener([&](const std::string&) { ++changes; });

  struct Case {
    const char* typed;
    const char* shown;
    const char* hintText;  // null: nothing refused
    bool shownAtOnce;      // the refusal shows as the text changes (not only on confirm)
  } cases[] = {
      {"xaby", "x**y", nullptr, false},
      {"坏蛋坏", "*蛋*", nullptr, false},               // words are masked in list order
      {"坏坏坏坏坏坏", "******", nullptr, false},     // six Chinese characters count 12
      {"一二三四五六七", "一二三四五六七", InputFieldExt::kTooLong, true},
      {"abcdefghijkl", "**cdefghijkl", nullptr, false},
      {"", "", InputFieldExt::kEmpty, false},         // held until the player confirms
      {"***", "***", nullptr, false},                 // listed stars mask into themselves: nothing written back
  };
  for (const Case& c : cases) {
    changes = 0;
    input->SetText(c.typed);
    EXPECT_EQ(input->text(), c.shown) << c.typed;
    EXPECT_LE(changes, 3) << c.typed << ": the masked text settles after a few passes";
    EXPECT_EQ(ext->Refuses(), c.hintText != nullptr) << c.typed;
    EXPECT_EQ(ext->isShowHint(), c.shownAtOnce) << c.typed;
    if (c.hintText) {
      EXPECT_EQ(hint->text(), c.hintText) << c.typed;
      ext->ShowRefusal();
      EXPECT_TRUE(ext->isShowHint()) << c.typed;
    }
  }
}
