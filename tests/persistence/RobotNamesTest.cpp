/*
 * Checks the word lists from which robot names are drawn, and the draws themselves. The form tests
 * cut a name into characters with SplitUtf8, and the predicates turn each piece into a code point
 * to see which script it belongs to. Counts shows which names a list repeats. The last test
 * depends on those repeats: a draw picks a position in a list, so a name held more often must come
 * up more often.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "support/TestWorld.h"
#include "game/persistence/RobotNames.h"

using namespace Varnok;
using testing_support::TestWorld;

namespace {

// Takes one whole UTF-8 character of 1 to 4 bytes; its byte count picks the masks that strip the
// marker bits. 々 is E3 80 85, which gives 0x3000 | 0 | 5 = 0x3005.
char32_t CodePoint(const std::string& ch) {
  auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(ch[i])); };
  switch (ch.size()) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}
bool IsHan(const std::string& ch) {
  char32_t c = CodePoint(ch);
  return (c >= 0x4E00 && c <= 0x9FFF) || c == 0x3005;  // 々 repeats the kanji before it
}
// The range joins the hiragana and katakana blocks, so the long vowel mark ー (0x30FC) counts as
// kana too.
bool IsKana(const std::string& ch) {
  char32_t c = CodePoint(ch);
  return c >= 0x3040 && c <= 0x30FF;
}
bool IsHangulSyllable(const std::string& ch) {
  char32_t c = CodePoint(ch);
  return c >= 0xAC00 && c <= 0xD7A3;
}
std::map<std::string, int> Counts(const std::vector<std::string>& list) {
  std::map<std::string, int> n;
  for (auto& e : list) ++n[e];
  return n;
}

}  // namespace

TEST(RobotNames, ChineseListsHaveTheirSizesAndForms) {
  const auto& xing = Chinese::Xing();
  // A fatal check, because the comparison below reads eight entries from begin().
  ASSERT_EQ(xing.size(), 442u);
  EXPECT_EQ((std::vector<std::string>(xing.begin(), xing.begin() + 8)),
            (std::vector<std::string>{"赵", "钱", "孙", "李", "周", "吴", "郑", "王"}));
  for (auto& [name, n] : Counts(xing)) {
    EXPECT_EQ(SplitUtf8(name).size(), 1u) << name;
    EXPECT_TRUE(IsHan(name)) << name;
    // 442 entries with three surnames held twice make 439 distinct ones.
    bool twice = name == "郁" || name == "阎" || name == "后";
    EXPECT_EQ(n, twice ? 2 : 1) << name;
  }
  const auto& man = Chinese::_lastNameMan();
  const auto& woman = Chinese::_lastNameWoMan();
  EXPECT_EQ(man.size(), 151u);
  EXPECT_EQ(woman.size(), 151u);
  std::set<std::string> m(man.begin(), man.end()), w(woman.begin(), woman.end());
  EXPECT_EQ(m.size(), 151u);
  EXPECT_EQ(w.size(), 151u);
  for (auto& c : man) {
    // The size is in bytes: three means exactly one character in this range, while two characters
    // would give six.
    EXPECT_TRUE(IsHan(c) && c.size() == 3) << c;
    EXPECT_FALSE(w.count(c)) << c << " is in both pools";
  }
  for (auto& c : woman) EXPECT_TRUE(IsHan(c) && c.size() == 3) << c;
}

TEST(RobotNames, EnglishKoreanAndJapaneseListsHaveTheirSizesAndForms) {
  const auto& en = English::names();
  EXPECT_EQ(en.size(), 500u);
  EXPECT_EQ(Counts(en).size(), 500u);
  const std::regex latin("[A-Z][a-z]{2,10}");
  for (auto& n : en) EXPECT_TRUE(std::regex_match(n, latin)) << n;

  const auto& ko = Korea::names();
  EXPECT_EQ(ko.size(), 74u);
  auto koCounts = Counts(ko);
  EXPECT_EQ(koCounts.size(), 32u);
  int most = 0;
  for (auto& [n, copies] : koCounts) {
    auto syllables = SplitUtf8(n);
    EXPECT_EQ(syllables.size(), 2u) << n;
    for (auto& s : syllables) EXPECT_TRUE(IsHangulSyllable(s)) << n;
    most = std::max(most, copies);
  }
  EXPECT_EQ(most, 4);

  const auto& ja = Japan::names();
  EXPECT_EQ(ja.size(), 80u);
  EXPECT_EQ(Counts(ja).size(), 80u);
  for (auto& n : ja) {
    auto chars = SplitUtf8(n);
    EXPECT_GE(chars.size(), 3u) << n;
    EXPECT_LE(chars.size(), 10u) << n;
    bool kanji = false, kana = false;
    for (auto& c : chars) {
      EXPECT_TRUE(IsHan(c) || IsKana(c)) << n;
      kanji |= IsHan(c);
      kana |= IsKana(c);
    }
    EXPECT_TRUE(kanji && kana) << n;
  }
}

TEST(RobotNames, NoNameHoldsAQuoteOrASpace) {
  for (const auto* list : {&Chinese::Xing(), &Chinese::_lastNameMan(), &Chinese::_lastNameWoMan(), &English::names(),
                           &Korea::names(), &Japan::names()})
    for (auto& n : *list) {
      // A byte search is enough: the bytes of a multi-byte UTF-8 character are 0x80 or higher, so
      // none can pass for a quote or a space.
      EXPECT_EQ(n.find('\''), std::string::npos) << n;
      EXPECT_EQ(n.find(' '), std::string::npos) << n;
      EXPECT_FALSE(n.empty());
    }
}

TEST(RobotNames, DrawsAreUniformOverTheListsPositions) {
  TestWorld tw;
  std::set<std::string> xing(Chinese::Xing().begin(), Chinese::Xing().end());
  std::set<std::string> man(Chinese::_lastNameMan().begin(), Chinese::_lastNameMan().end());
  std::set<std::string> woman(Chinese::_lastNameWoMan().begin(), Chinese::_lastNameWoMan().end());
  for (int i = 0; i < 2000; ++i) {
    auto male = SplitUtf8(Chinese::GetName(true));
    ASSERT_EQ(male.size(), 2u);
    EXPECT_TRUE(xing.count(male[0]));
    EXPECT_TRUE(man.count(male[1])) << male[1];
    auto female = SplitUtf8(Chinese::GetName(false));
    ASSERT_EQ(female.size(), 2u);
    EXPECT_TRUE(woman.count(female[1])) << female[1];
  }
  // A Korean name held four times comes up about four times as often as one held once.
  auto copies = Counts(Korea::names());
  std::map<std::string, int> drawn;
  // 400 draws for each position: a name held once is expected about 400 times, one held four times
  // about 1600.
  const int draws = 74 * 400;
  for (int i = 0; i < draws; ++i) ++drawn[Korea::GetName()];
  double four = 0, one = 0;
  int nFour = 0, nOne = 0;
  for (auto& [n, c] : copies) {
    if (c == 4) four += drawn[n], ++nFour;
    if (c == 1) one += drawn[n], ++nOne;
  }
  ASSERT_GT(nFour, 0);
  ASSERT_GT(nOne, 0);
  // Averages per name, so about 1600 / 400 = 4. A draw over the distinct names would give about 1
  // instead. The two checks above keep the divisors from being zero.
  double ratio = (four / nFour) / (one / nOne);
  EXPECT_GT(ratio, 3.5);
  EXPECT_LT(ratio, 4.5);
}
