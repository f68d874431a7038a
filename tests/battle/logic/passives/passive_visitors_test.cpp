// The seal, recovery-seal and evasion visitors over single passive records.
#include "battle/logic/passives/passive_visitors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using velkor::info::passiveinf_t;

// Hands single hand-made records straight to the visitors, with no battle started. Two results are
// checked for each call: the returned bool and what the visitor leaves in the set, flag or sum
// passed by reference. Record supplies the input and copies the second integer to byte 20 itself,
// because the table helper it builds on is given only the first integer and the two reals.
passiveinf_t Record(std::int32_t kind, std::int32_t p1, std::int32_t p2, float r1 = 0.0f, float r2 = 0.0f) {
  passiveinf_t record = game_tables::Passive(0x21000780, kind, p1, r1, r2);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 20, &p2, sizeof p2);
  return record;
}

TEST(PassiveVisitors, SealedIdsAreCollectedByFailureOrByTheSharedBit4) {
  velkor::info::skillinf_t attack = rules_test::Effect(0x10000700, 5, 0, 0x80);
  struct Case {
    const char* name;
    std::int32_t seal;
    std::uint8_t flags_81;
    bool collected;
  };
  const std::vector<Case> cases = {
      {"the seal refuses the standard attack", 0x08, 0x00, true},
      {"the seal lets it pass", 0x100, 0x00, false},
      {"passes, but bit 4 meets byte 81 bit 4", 0x10, 0x10, true},
      {"bit 4 without byte 81 bit 4", 0x10, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    attack.flags_81 = c.flags_81;
    std::set<std::int32_t> ids;
    // The return value stays false even when the id is collected, so the set alone tells the
    // outcome; 77 is the record's second integer.
    EXPECT_FALSE(logic::collect_sealed_ids(Record(160, c.seal, 77), attack, ids));
    EXPECT_EQ(ids.count(77) == 1, c.collected);
  }
  bool refused = false;
  // The last case left flags_81 at 0x00, so this refusal comes from seal 0x08 meeting flags_84
  // 0x80, not from the shared bit 4.
  EXPECT_TRUE(logic::refuses_recovery(Record(45, 0x08, 0), attack, true, refused));
  EXPECT_TRUE(refused);
  refused = false;
  EXPECT_FALSE(logic::refuses_recovery(Record(45, 0x08, 0), attack, false, refused))
      << "the other side's word";
  EXPECT_FALSE(refused);
}

TEST(PassiveVisitors, EvasionTakesTheLargerAllowedValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::uint8_t flags;
    float r1;
    float r2;
    // Kept as the widened float: 0.7f is about 0.69999999 as a double, too far from 0.7 for
    // EXPECT_DOUBLE_EQ.
    double added;
  };
  // Bit 0 admits r1 and bit 1 admits r2. With both set, 0.5 beats 0.25, while NaN and -1 add
  // nothing, so the sum stays at 1.0.
  for (const Case& c :
       {Case{0x00, 0.5f, 0.7f, 0.0}, Case{0x01, 0.5f, 0.7f, 0.5}, Case{0x02, 0.5f, 0.7f, 0.7f},
        Case{0x03, 0.5f, 0.25f, 0.5}, Case{0x03, nan, -1.0f, 0.0}}) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    // Starting at 1.0 rather than 0 tells adding from overwriting: 0.5 must give 1.5.
    double sum = 1.0;
    EXPECT_FALSE(logic::add_evasion(Record(105, 0, 0, c.r1, c.r2), c.flags, sum));
    EXPECT_DOUBLE_EQ(sum, 1.0 + c.added);
  }
}

TEST(PassiveVisitors, ConditionResistanceAddsAndEndsTheWalkOnlyOnAWholeValue) {
  const velkor::info::conditioninf_t poison = rules_test::Condition(0x24000001);
  const velkor::info::conditioninf_t generic = rules_test::Condition(0x24000002, 0x08);
  const std::int32_t any = static_cast<std::int32_t>(0x80000000u);
  struct Case {
    const char* name;
    std::int32_t p1;
    const velkor::info::conditioninf_t* condition;
    float value;
    bool ends;
    double added;
  };
  const std::vector<Case> cases = {
      {"a part adds and goes on", 0x24000001, &poison, 0.4f, false, 0.4f},
      {"a whole value adds and ends", 0x24000001, &poison, 1.0f, true, 1.0},
      {"another condition", 0x24000003, &poison, 1.0f, false, 0.0},
      {"the wildcard meets a generic condition", any, &generic, 0.25f, false, 0.25},
      {"the wildcard passes a specific one", any, &poison, 1.0f, false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::int32_t side = 0; side < 3; ++side) {
      // Only the real parameter of the side counts.
      float reals[3] = {7.0f, 7.0f, 7.0f};
      // The two 7.0 values are decoys. For side 2 and 0.4f the reals are 7, 7, 0.4f, so reading a
      // wrong slot gives 7.5 where about 0.9 is expected.
      reals[side] = c.value;
      passiveinf_t record = Record(3, c.p1, 0, reals[0], reals[1]);
      std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 40, &reals[2], 4);
      double resistance = 0.5;
      EXPECT_EQ(logic::add_condition_resistance(record, *c.condition, side, resistance), c.ends);
      EXPECT_DOUBLE_EQ(resistance, 0.5 + c.added);
    }
  }
}

}  // namespace
