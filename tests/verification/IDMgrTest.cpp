// The real-name checks: identity-number form and check character, the name, the year-only age
// rule and the reserved number, as one table.
#include <gtest/gtest.h>

#include "game/verification/IDMgr.h"
#include "support/TestWorld.h"

using namespace Varnok;

TEST(IDMgr, CheckValidTable) {
  const IDMgr::Settings settings{.reservedId = "440304198705200046", .reservedName = "林青石"};
  constexpr int kYear = 2026;
  struct Case {
    const char* id;
    const char* name;
    int expected;
  } cases[] = {
      {"110101198001010010", "张伟", IDMgr::kAdult},
      {"11010119800101007X", "张伟", IDMgr::kAdult},      // check character X
      {"11010119800101007x", "张伟", IDMgr::kAdult},      // typed in lower case
      {"110101198001010011", "张伟", IDMgr::kWrongId},    // wrong check character
      {"110101198001010080", "张伟", IDMgr::kWrongId},
      {"11010119800101001", "张伟", IDMgr::kWrongId},     // 17 characters
      {"1101011980010100100", "张伟", IDMgr::kWrongId},   // 19 characters
      {"11010119800101001A", "张伟", IDMgr::kWrongId},    // a letter at the end
      {"1101011980010100X0", "张伟", IDMgr::kWrongId},    // X anywhere but last
      {"１１０１０１１９８００１０１００１０", "张伟", IDMgr::kWrongId},  // full-width digits
      {"", "张伟", IDMgr::kWrongId},
      {"110101198001010010", "张a", IDMgr::kWrongName},   // a Latin letter
      {"110101198001010010", "张1", IDMgr::kWrongName},   // a digit
      {"110101198001010010", "张 伟", IDMgr::kWrongName}, // a space
      {"110101198001010010", "", IDMgr::kWrongName},
      {"110101198001010010", "Zhang Wei", IDMgr::kWrongName},
      {"110101198001010010", "\xE5\xBC", IDMgr::kWrongName},  // broken UTF-8
      {"110108200901010010", "李娜", IDMgr::kMinor},      // born 2009: 17 in 2026
      {"110108200806010012", "李娜", IDMgr::kAdult},      // born June 2008: 18 from 1 January 2026
      {"110108200701010016", "李娜", IDMgr::kAdult},
      {"440304198705200046", "张伟", IDMgr::kWrongId},    // the reserved number with another name
      {"440304198705200046", "林青石", IDMgr::kAdult},    // and with its own name
  };
  for (const Case& c : cases)
    EXPECT_EQ(IDMgr::CheckValid(c.id, c.name, kYear, settings), c.expected) << c.id << " / " << c.name;
}

TEST(IDMgr, CheckCharactersFollowTheWeights) {
  EXPECT_EQ(IDMgr::GetValidateCode("11010119800101001"), '0');
  EXPECT_EQ(IDMgr::GetValidateCode("11010119800101007"), 'X');
  EXPECT_EQ(IDMgr::GetValidateCode("11010119800101002"), '9');
  EXPECT_EQ(IDMgr::GetValidateCode("1101011980010100"), '\0');   // too short
  EXPECT_EQ(IDMgr::GetValidateCode("1101011980010100a"), '\0');  // not a digit
}

TEST(IDMgr, TheReservedNumberAndNameAreShippedSettings) {
  testing_support::TestWorld w;
  const auto& s = IDMgr::settings();
  EXPECT_TRUE(IDMgr::IsIDValid(s.reservedId));
  EXPECT_TRUE(IDMgr::IsNameValidate(s.reservedName));
  EXPECT_FALSE(s.showAtStart);  // the loading screen does not ask unless told to
  EXPECT_EQ(IDMgr::CheckValid(s.reservedId, s.reservedName + "伟"), IDMgr::kWrongId);
}
