// The vital appendix: the party's lasting HP and TP bonuses, their limits and lines.
#include "battle/logic/belongings/vital_action.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "battle/act/orders/views/display_suborders.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/belongings_fixture.h"

namespace {

using namespace velkor::battle;
using namespace belongings_test;

// The bonuses belong to the dungeon state and not to the unit, so the helpers read them there, and
// Run can let its entries go when it returns.
class VitalActionTest : public BelongingsTest {
 protected:
  // The HP amount is a float in factors[0] and may have a fraction; the TP amount is a whole
  // number in params[0].
  static velkor::info::skillinf_t Vital(float hp, std::int32_t tp) {
    auto record = rules_test::Effect(0x10800083, 80);
    record.factors[0] = hp;
    record.params[0] = tp;
    return record;
  }
  bool Run(const velkor::info::skillinf_t& record, const std::shared_ptr<unit::unit_t>& target) {
    logic::target_entry_t user(player_);
    logic::target_entry_t entry(target);
    auto subject = Hit();
    return Make<logic::append_vital_t>(record, user)->apply(subject, entry);
  }
  static double HpBonus() { return velkor::data::hp_bonus(velkor::data::dungeon_state()); }
  static std::int32_t TpBonus() { return velkor::data::tp_bonus(velkor::data::dungeon_state()); }
  std::size_t ShownHp() const {
    std::size_t count = 0;
    for (const auto& suborder : act_.log_suborders)
      count += dynamic_cast<act::show_hp_t*>(suborder.get()) != nullptr;
    return count;
  }
};

// An HP amount smaller than 1 in either direction counts as nothing, and so does NaN. INT_MIN is
// ignored for TP, as its magnitude doesn't fit into an int. No line and no HP display may come
// from such a record.
TEST_F(VitalActionTest, EmptyValuesChangeNothingAndStillAnswerTrue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& record : {Vital(-0.5f, 0), Vital(nan, INT_MIN), Vital(0.99f, 0)}) {
    EXPECT_TRUE(Run(record, player_));
    EXPECT_EQ(HpBonus(), 0.0);
    EXPECT_EQ(TpBonus(), 0);
  }
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(ShownHp(), 0u);
}

TEST_F(VitalActionTest, TheBonusesStopAtTheirLimitsAndTheLinesGiveTheRecordsAmounts) {
  const double max_before = player_->get_max_hp();
  ASSERT_TRUE(Run(Vital(100000.0f, 0), player_));
  // The stored bonus is cut to 99999, while the line still names the record's own 100000.
  EXPECT_EQ(HpBonus(), 99999.0);
  EXPECT_GT(player_->get_max_hp(), max_before) << "the maximum sees the new bonus";
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].rfind("252 ", 0), 0u);
  EXPECT_NE(Lines()[0].find(" 100000"), std::string::npos);
  ASSERT_EQ(ShownHp(), 1u);

  ASSERT_TRUE(Run(Vital(-3.7f, -200000), player_));
  // The new amount is added to the cut value, giving 99999 - 3.7 = 99995.3. The tolerance covers
  // 3.7 being inexact as a float.
  EXPECT_NEAR(HpBonus(), 99999.0 - 3.7, 1e-4);
  EXPECT_EQ(TpBonus(), -99999);
  ASSERT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Lines()[1].rfind("253 ", 0), 0u);
  EXPECT_NE(Lines()[1].find(" 3"), std::string::npos);
  EXPECT_EQ(Lines()[2].rfind("255 ", 0), 0u);
  // TP stops at -99999, and its line gives the size of the loss without a sign.
  EXPECT_NE(Lines()[2].find(" 200000"), std::string::npos);

  ASSERT_TRUE(Run(Vital(0.0f, 7), player_));
  // Counting goes on from the limit: -99999 + 7 = -99992. The zero HP amount adds no line, so the
  // TP line is the last.
  EXPECT_EQ(TpBonus(), -99992);
  EXPECT_EQ(Lines().back().rfind("254 ", 0), 0u);
}

TEST_F(VitalActionTest, OnlyTheLivingPlayerGainsAndTheHitTestSaysSo) {
  auto companion = Place({1, 1}, 0x0002);
  EXPECT_FALSE(Run(Vital(5.0f, 5), companion));
  logic::target_entry_t user(player_);
  logic::target_entry_t entry(companion);
  logic::target_entry_t self(player_);
  const auto record = Vital(5.0f, 5);
  auto action = Make<logic::append_vital_t>(record, user);
  EXPECT_FALSE(action->is_hit(entry));
  EXPECT_TRUE(action->is_hit(self));
  // Half a hit point is above zero but doesn't count as alive; the limit is 1 HP.
  player_->store_hp(0.5);
  EXPECT_FALSE(Run(record, player_)) << "below 1 HP";
  EXPECT_EQ(HpBonus(), 0.0);
}

}  // namespace
