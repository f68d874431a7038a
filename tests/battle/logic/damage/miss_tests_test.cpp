// The attack and curse miss tests: the target record's flags, the guard and evasion passives,
// the miss percent and the rate rolls, and the answer kept per target for the action.
#include "battle/logic/damage/miss_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "battle/logic/damage/attack.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/context/rule_streams.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using logic::rule_stream_t;
using velkor::info::passiveinf_t;
using velkor::info::skillinf_t;

// As a curse rate this stands for no rate at all: the curse lands without a roll and without a
// worn cursed item.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr std::int32_t kSword = 0x21000031;

// Reads the generator's state without advancing the stored one, so two equal readings mean that
// nothing was drawn between them.
std::uint64_t ChanceState() { return velkor::data::chance_generator(velkor::data::dungeon_state()).state(); }

// Two sources of chance are watched here: the dungeon's 64-bit generator for the attack's miss
// percent and the 32-bit rule streams for curse rates. Answers are kept per action, so a test
// calls Attack or Curse again when it wants a target judged afresh.
class MissTestsTest : public rules_test::UseTest {
 protected:
  MissTestsTest() : UseTest(0x10000070) {}
  void SetUp() override {
    // The base set-up is called by name so that btUnit can be written before Start; WearCursed
    // later looks up the sword in that table.
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kSword, 7)});
    Start();
    SeedStreams(41u);
    auto& state = velkor::data::dungeon_state_for_write();
    state.seeds[2] = 0x12345678u;
    state.seeds[3] = 0x9abcdef0u;
    user_ = Place({0, 0}, 0x0001);
    user_entry_ = std::make_unique<logic::target_entry_t>(user_);
    attack_ = rules_test::Effect(0x10800070, 2);
    curse_ = rules_test::Effect(0x10800071, 9);
  }
  void TearDown() override {
    // The links are shared by all tests, and one test installs a lambda that refers to its loop
    // variable. Left in place, it would be called with a dangling reference.
    logic::miss_test_links() = {};
    rules_test::UseTest::TearDown();
  }
  void SetAttackByte(std::size_t offset, std::uint8_t value) {
    reinterpret_cast<std::uint8_t*>(&attack_)[offset] = value;
  }
  std::unique_ptr<logic::target_entry_t> Target(double hp, std::int32_t type = 0) {
    // units_.back() is how the tests reach the unit behind the newest entry. Passives or HP for a
    // target must therefore be set before the next one is made.
    auto unit = Place({2, 2}, type);
    unit->raw_hp = hp;
    units_.push_back(unit);
    return std::make_unique<logic::target_entry_t>(unit);
  }
  void Give(battle_test::TestUnit& unit, std::int32_t kind, float r1 = 0.0f, float r2 = 0.0f) {
    // The unit's table keeps the address of this record. A deque does not move its elements on
    // emplace_back, while a vector could reallocate and leave earlier units with dangling
    // pointers.
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000778, kind, 0, r1, r2));
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000778, 0, &record}, 1u});
  }
  std::unique_ptr<logic::attack_t> Attack() {
    return std::make_unique<logic::attack_t>(&act_, user_entry_.get(), &touched_, &context_, &attack_,
                                             nullptr);
  }
  std::unique_ptr<logic::curse_t> Curse() {
    return std::make_unique<logic::curse_t>(&act_, user_entry_.get(), &touched_, &context_, &curse_, nullptr);
  }
  static void WearCursed() {
    velkor::data::item_t item;
    item.id = kSword;
    item.info = velkor::info::find_unitinf(kSword);
    // Both flags and a wearer are set because the rate test asks for a cursed item that is worn,
    // not merely carried.
    item.flags = velkor::data::item_t::kEquipment | velkor::data::item_t::kCursed;
    item.wearer = 0x21000010;
    velkor::data::bag_section().modify().push_back(item);
  }

  skillinf_t attack_;
  skillinf_t curse_;
  std::vector<std::shared_ptr<battle_test::TestUnit>> units_;
  std::deque<passiveinf_t> passives_;
};

TEST_F(MissTestsTest, AFallenTargetIsMissedAndTheAnswerKept) {
  // Raw HP of 0.5 is above zero and still counts as fallen.
  auto target = Target(0.5);
  auto attack = Attack();
  EXPECT_FALSE(attack->is_hit(*target));
  units_.back()->raw_hp = 50.0;
  EXPECT_FALSE(attack->is_hit(*target)) << "the first answer holds for the action";
  EXPECT_TRUE(Attack()->is_hit(*target)) << "a new action asks again";
}

TEST_F(MissTestsTest, TheTargetRecordsFlagsComeBeforeTheSureHitAndAreNotKept) {
  // Bit 3 of byte 33 makes the attack a sure hit, yet a guarded or evaded target is still missed.
  SetAttackByte(33, 0x08);
  auto target = Target(50.0);
  auto attack = Attack();
  // One action asks about both flags in turn. Had either miss been kept, the final call would
  // still report a miss.
  for (std::uint8_t logic::target_entry_t::*flag :
       {&logic::target_entry_t::guarded, &logic::target_entry_t::evaded}) {
    (*target).*flag = 1;
    EXPECT_FALSE(attack->is_hit(*target));
    (*target).*flag = 0;
  }
  EXPECT_TRUE(attack->is_hit(*target)) << "a sure hit once the flags are clear";
}

TEST_F(MissTestsTest, GuardEvasionAndTheMissPercent) {
  struct Case {
    // In expected, 0 is a hit and 1 a miss.
    const char* name;
    bool guard_passive;
    std::uint8_t flags_a;
    float evasion;
    std::int8_t miss_percent;
    std::int32_t classification;
    std::int32_t expected;
    bool guarded;
    bool evaded;
    bool draws;
  };
  // Bit 0 of flags A is what allows guarding and evading, so each passive appears once with it and
  // once without. All chances are certain or impossible, which is why draws is false in every row.
  const std::vector<Case> cases = {
      {"nothing", false, 0x00, 0.0f, 0, 0, 0, false, false, false},
      {"guard allowed", true, 0x01, 0.0f, 0, 0, 1, true, false, false},
      {"guard not allowed", true, 0x00, 0.0f, 0, 0, 0, false, false, false},
      {"a target of class 2 does not guard", true, 0x01, 0.0f, 0, 2, 0, false, false, false},
      {"sure evasion", false, 0x01, 1.0f, 0, 0, 1, false, true, false},
      {"evasion the attack does not allow", false, 0x00, 1.0f, 0, 0, 0, false, false, false},
      {"miss percent 100", false, 0x00, 0.0f, 100, 0, 1, false, false, false},
      {"miss percent -5", false, 0x00, 0.0f, -5, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logic::miss_test_links().classify_target = [&c](const logic::action_t&, const logic::target_entry_t&) {
      return c.classification;
    };
    SetAttackByte(32, c.flags_a);
    // A percent of -5 is stored as the byte 251 and has to be read back as signed; taken as
    // unsigned it would be a certain miss.
    SetAttackByte(41, static_cast<std::uint8_t>(c.miss_percent));
    auto target = Target(50.0);
    if (c.guard_passive) Give(*units_.back(), 36);
    // Both range values get the same chance, so the outcome does not depend on which of them is
    // used.
    if (c.evasion > 0.0f) Give(*units_.back(), 105, c.evasion, c.evasion);
    const std::uint64_t before = ChanceState();
    EXPECT_EQ(Attack()->is_hit(*target), c.expected == 0);
    // guard_checked follows the mere presence of the passive, even when the attack or the target's
    // class rules the guard out. guarded is set only when the guard succeeds.
    EXPECT_EQ(target->guard_checked != 0, c.guard_passive);
    EXPECT_EQ(target->guarded != 0, c.guarded);
    EXPECT_EQ(target->evaded != 0, c.evaded);
    EXPECT_EQ(ChanceState() != before, c.draws);
  }
}

TEST_F(MissTestsTest, AnExemptActionIsNotGuardedAndAHalfChanceDrawsOnce) {
  logic::miss_test_links().guard_exemption = [](const logic::action_t&) { return 1; };
  // The attack allows guarding and the target has the guard passive, so the exemption alone keeps
  // the guard from deciding. Here guard_checked stays 0 as well.
  SetAttackByte(32, 0x01);
  SetAttackByte(41, 50);
  auto target = Target(50.0);
  Give(*units_.back(), 36);
  // The copy is taken before the action rolls and makes the same draw in advance. For 50 percent
  // that is test_probability(0.5), where success means a miss; equal states afterwards prove
  // exactly one draw.
  velkor::Xorshift::xorshift_t<64> copy = velkor::data::chance_generator(velkor::data::dungeon_state());
  const bool missed = copy.test_probability(0.5);
  auto attack = Attack();
  EXPECT_EQ(attack->is_hit(*target), !missed);
  EXPECT_EQ(target->guard_checked, 0);
  EXPECT_EQ(ChanceState(), copy.state());
  EXPECT_EQ(attack->is_hit(*target), !missed) << "asked again: no second draw";
  EXPECT_EQ(ChanceState(), copy.state());
}

TEST_F(MissTestsTest, CurseRatesRollOnTheTargetsRateStream) {
  struct Case {
    const char* name;
    float rate;
    bool cursed_worn;
    std::int32_t type;
    bool lands;
    bool draws;
  };
  const std::vector<Case> cases = {
      {"NaN lands without a cursed item", kNan, false, 0x0000, true, false},
      {"a rate needs a worn cursed item", 1.0f, false, 0x0000, false, false},
      {"1.0 lands without a draw", 1.0f, true, 0x0000, true, false},
      {"0.0 misses without a draw", 0.0f, true, 0x0000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the sword worn in an earlier case would still satisfy the later ones.
    velkor::data::bag_section().modify().clear();
    if (c.cursed_worn) WearCursed();
    curse_.factors[0] = c.rate;
    auto target = Target(50.0, c.type);
    // Both side streams are compared in each row, because certain rates must not advance either of
    // them.
    const std::uint32_t first = StreamWord(rule_stream_t::target_side_0);
    const std::uint32_t second = StreamWord(rule_stream_t::target_side_1);
    EXPECT_EQ(Curse()->is_hit(*target), c.lands);
    EXPECT_EQ(StreamWord(rule_stream_t::target_side_0), first);
    EXPECT_EQ(StreamWord(rule_stream_t::target_side_1), second);
  }

  WearCursed();
  curse_.factors[0] = 0.5f;
  for (std::int32_t type : {0x0000, 0x0100}) {
    SCOPED_TRACE(type);
    // Type 0x0000 rolls on side stream 0 and type 0x0100 on side stream 1; the other stream must
    // stay untouched.
    const rule_stream_t used = type == 0 ? rule_stream_t::target_side_0 : rule_stream_t::target_side_1;
    const rule_stream_t other = type == 0 ? rule_stream_t::target_side_1 : rule_stream_t::target_side_0;
    // Repeats the roll on a copy of the stream: the curse lands when the rate 0.5 is greater than
    // the number drawn.
    xorshift32_t copy(StreamWord(used));
    const bool lands = 0.5 > copy.canonical_real();
    const std::uint32_t untouched = StreamWord(other);
    auto target = Target(50.0, type);
    auto curse = Curse();
    EXPECT_EQ(curse->is_hit(*target), lands);
    EXPECT_EQ(StreamWord(used), copy.state());
    EXPECT_EQ(StreamWord(other), untouched);
    EXPECT_EQ(curse->is_hit(*target), lands);
    EXPECT_EQ(StreamWord(used), copy.state()) << "kept: no second draw";
  }
}

TEST_F(MissTestsTest, AFailedCursePreconditionIsNotKept) {
  // A NaN rate takes the roll out of the test, so only the preconditions decide. A params[0] of 1
  // makes the record a curse and 0 a lift.
  curse_.factors[0] = kNan;
  curse_.params[0] = 1;
  auto target = Target(0.5);
  auto curse = Curse();
  EXPECT_FALSE(curse->is_hit(*target));
  // Unlike the attack test, where the first answer holds, the same action changes its answer once
  // the target has HP again.
  units_.back()->raw_hp = 50.0;
  EXPECT_TRUE(curse->is_hit(*target)) << "asked again once the target stands";
  auto shielded = Target(50.0);
  Give(*units_.back(), 107);
  EXPECT_FALSE(Curse()->is_hit(*shielded)) << "passive 107 against a curse";
  curse_.params[0] = 0;
  EXPECT_TRUE(Curse()->is_hit(*shielded)) << "passive 107 only stops a curse, not a lift";
}

}  // namespace
