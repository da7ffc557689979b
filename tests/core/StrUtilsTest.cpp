/*
 * Exercises the text helpers on width counting and on forbidden-word masking, first with a small
 * word list the test writes, then with the list found without extra roots.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"
#include "game/core/StrUtils.h"

using namespace Varnok;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::WorldOptions;

TEST(StrUtilsTest, NamesCountChineseTwiceInUtf16Units) {
  struct Case {
    // "Dog狗" gives 3 × 1 + 1 × 2 = 5.
    const char* text;
    int len;
  } cases[] = {
      {"", 0},          {"abcdefghijkl", 12}, {"六个中文字符", 12}, {"七个中文字符号", 14},
      {"Dog狗", 5},      {"😀", 2} /* a surrogate pair */, {"한국", 2} /* Hangul is not in the range */,
  };
  for (auto& c : cases) EXPECT_EQ(StrUtils::GetTextLen(c.text), c.len) << c.text;
  EXPECT_TRUE(StrUtils::isChinese(u'\u4E00'));
  EXPECT_TRUE(StrUtils::isChinese(u'\u9FA5'));
  // One past U+9FA5, so the range's upper bound is inclusive.
  EXPECT_FALSE(StrUtils::isChinese(u'\u9FA6'));
}

TEST(StrUtilsTest, ForbiddenWordsAreMaskedByTheirLength) {
  TempDir content;
  // The empty entry, the space before the emoji and the newline must vanish, while the space
  // inside "bad word" stays.
  content.Write("builtin/Json/SentiWords.txt", "笨蛋,,bad word, 😀\n");
  TestWorld w(WorldOptions{.extraRoots = {content.path()}});
  StrUtils::LoadSentiWords();
  EXPECT_EQ(StrUtils::_sentiWords(), (std::vector<std::string>{"笨蛋", "bad word", "😀"}));
  EXPECT_EQ(StrUtils::CheckSentiWord("小笨蛋和笨蛋"), "小**和**");
  // Eight stars: the inner space is masked too.
  EXPECT_EQ(StrUtils::CheckSentiWord("a bad word!"), "a ********!");
  EXPECT_EQ(StrUtils::CheckSentiWord("hi😀"), "hi**");  // two UTF-16 code units
  EXPECT_EQ(StrUtils::CheckSentiWord("青石行者"), "青石行者");
}

TEST(StrUtilsTest, TheShippedListLoadsAtStartUp) {
  TestWorld w;
  StrUtils::LoadSentiWords();
  EXPECT_GE(StrUtils::_sentiWords().size(), 10u);
  // Commas separate entries, so one left inside a word would mean a failed split.
  for (auto& word : StrUtils::_sentiWords()) EXPECT_EQ(word.find(','), std::string::npos);
}
