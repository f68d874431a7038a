// Whether a unit is held, may move, act, use a skill or items, and whether the player can pay.
#include "battle/logic/passives/usability_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "data/sections/game_variables.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using velkor::info::passiveinf_t;
using velkor::info::skillinf_t;

// Asks the usability checks about units whose passives, conditions and costs are set by hand.
// SetUp writes the tables and starts the battle; a test then places units, adds passives with Give
// and conditions with Afflict, and queries the logic functions. The time stop, the cost-free flag
// and the player's MP and DP are set outside the unit, so they carry over from one case to the
// next until set again.
constexpr std::int32_t kRooted = 0x24000004;
constexpr std::int32_t kBound = 0x24000002;
constexpr std::int32_t kFallen = 0x24000028;
constexpr std::int32_t kDevilSkill = 0x10000601;
constexpr std::int32_t kCostly = 0x10000602;
constexpr std::int32_t kPlain = 0x10000603;
constexpr std::int32_t kItemSkill = 0x10000600;

class UsabilityChecksTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    auto limit = game_tables::Zeroed<skillinf_t>();
    limit.id = kDevilSkill;
    // This 20 is the gauge limit that the second-cost test meets when it sets 30 DP.
    limit.dp_cost = 20;
    // The effect sits under the skill's id with bit 0x800000 added, here 0x10800602. kPlain gets
    // no such record, and that is the difference the companion tests rely on.
    Write<skillinf_t>("btSkill", {limit, rules_test::Effect(kCostly | 0x800000, 75)});
    auto item = battle_test::UnitInfo(kItemSkill);
    item.family_id = 0x21000061;
    // The item shares its id with the records that Skill builds. In SealAllowsByBit, seal 0x400
    // refuses that item skill and 0x200 lets it pass.
    item.kind = 7;
    Write<velkor::info::unitinf_t>("btUnit", {item});
    auto devil = game_tables::Zeroed<velkor::info::deviltryinf_t>();
    devil.id = kDevilSkill;
    Write<velkor::info::deviltryinf_t>("btDeviltry", {devil});
    // Each condition gets a kind-99 passive under its own id.
    Write<passiveinf_t>("btPassive", {game_tables::Passive(kBound, 99), game_tables::Passive(kRooted, 99),
                                      game_tables::Passive(kFallen, 99)});
    Write<velkor::info::conditioninf_t>(
        "btCondition",
        {rules_test::Condition(kBound), rules_test::Condition(kRooted), rules_test::Condition(kFallen)});
    system_ = &Start();
  }

  // A passive record of the kind with its first and second integer parameters.
  void Give(battle_test::TestUnit& unit, std::int32_t kind, std::int32_t p1, std::int32_t p2 = 0) {
    // The unit's table keeps a pointer to this record, so it must not move when later calls add
    // more. A deque's emplace_back leaves existing elements in place, which a vector's would not.
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000777, kind, p1));
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 20, &p2, sizeof p2);
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  // The lookup result is dereferenced unchecked, so pass only ids that SetUp wrote to btCondition.
  static void Afflict(unit::unit_t& unit, std::int32_t condition) {
    unit.add_condition(*velkor::info::find_conditioninf(condition), 5.0);
  }
  static skillinf_t Skill(std::int32_t kind = 5) { return rules_test::Effect(kItemSkill, kind); }

  system_t* system_ = nullptr;
  std::deque<passiveinf_t> passives_;
};

TEST_F(UsabilityChecksTest, HoldReasonsByPassive54AndTheTimeStop) {
  struct Case {
    const char* name;
    std::int32_t type;
    bool passive54;
    std::vector<std::int32_t> conditions;
    bool time_stop;
    std::int32_t expected;
  };
  // Conditions count only together with passive 54: its base of 2 gains 1 for rooted and 2 for
  // bound, so both give 5. The time stop outranks this for an enemy, giving 6 where 3 would stand,
  // and leaves the player free.
  const std::vector<Case> cases = {
      {"free", 0x0001, false, {kRooted, kBound}, false, 0},
      {"passive 54 alone", 0x0001, true, {}, false, 2},
      {"rooted", 0x0001, true, {kRooted}, false, 3},
      {"bound", 0x0001, true, {kBound}, false, 4},
      {"both", 0x0001, true, {kRooted, kBound}, false, 5},
      {"the player under the time stop", 0x0001, false, {}, true, 0},
      {"an enemy under the time stop", 0x0100, true, {kRooted}, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto unit = Place({1, 1}, c.type);
    if (c.passive54) Give(*unit, 54, 0);
    for (std::int32_t id : c.conditions) Afflict(*unit, id);
    // Written in every case, null included, because the flag belongs to the system and would
    // otherwise hold the next case's unit.
    system_->conditions.stw =
        c.time_stop ? std::make_unique<velkor::battle::combined_flags_t::stw_t>() : nullptr;
    EXPECT_EQ(logic::hold_reason(*unit), c.expected);
    EXPECT_EQ(logic::may_move(*unit), c.expected == 0);
    EXPECT_EQ(logic::may_act(*unit), c.expected == 0);
  }
  system_->conditions.stw = nullptr;

  auto fixture = Place({2, 2});
  // back() is the fixture's own record only until the next Place appends another. The bytes can be
  // changed after placing because hold_reason reads the current record, as its answer going from 1
  // to 0 shows.
  reinterpret_cast<std::uint8_t*>(&infos_.back())[70] = 0x02;
  EXPECT_EQ(logic::hold_reason(*fixture), 1) << "a fixed object without the interrupt bit";
  reinterpret_cast<std::uint8_t*>(&infos_.back())[69] = 0x40;
  EXPECT_EQ(logic::hold_reason(*fixture), 0);
  EXPECT_FALSE(logic::may_move(*fixture)) << "a fixed object never moves";
}

TEST_F(UsabilityChecksTest, SealWordsForbidTheirClassesOfActions) {
  auto two_seals = Place({1, 1});
  // Neither seal is enough alone. The two words combine to 0xF38, and only that full set stops
  // acting and item use.
  Give(*two_seals, 25, 0x38);
  Give(*two_seals, 25, 0xF00);
  EXPECT_FALSE(logic::may_act(*two_seals)) << "together they cover bits 3, 4, 5 and 8 to 11";
  EXPECT_FALSE(logic::may_use_items(*two_seals));

  auto one_seal = Place({2, 1});
  Give(*one_seal, 25, 0x38);
  EXPECT_TRUE(logic::may_act(*one_seal));
  EXPECT_TRUE(logic::may_use_items(*one_seal)) << "item use remains";
  // Flag 0x80 meets bit 3 of the 0x38 seal, so this skill is refused, while the plain kind-5 skill
  // below has no flag for the seal to meet.
  skillinf_t attack = Skill(2);
  attack.flags_84 = 0x80;
  EXPECT_FALSE(logic::skill_usable_now(*one_seal, attack));
  EXPECT_TRUE(logic::skill_usable_now(*one_seal, Skill(5)));

  auto rooted = Place({3, 1});
  Give(*rooted, 25, 0x02);
  EXPECT_FALSE(logic::may_move(*rooted));
  EXPECT_TRUE(logic::may_act(*rooted));
  EXPECT_TRUE(logic::skill_usable_now(*rooted, attack)) << "bit 1 only stops moving";

  auto hugging = Place({4, 1});
  // An empty hug object is enough, since its mere presence stops moving and bars skills with flag
  // 0x04 in byte 87.
  hugging->hug = std::make_shared<unit::hug_t>();
  EXPECT_FALSE(logic::may_move(*hugging));
  skillinf_t no_hug = Skill();
  no_hug.flags_87 = 0x04;
  EXPECT_FALSE(logic::skill_usable_now(*hugging, no_hug));
  EXPECT_TRUE(logic::skill_usable_now(*rooted, no_hug));
}

TEST_F(UsabilityChecksTest, SealAllowsByBit) {
  struct Case {
    const char* name;
    std::int32_t seal;
    std::uint8_t flags_84;
    std::uint8_t flags_85;
    std::int32_t kind;
    bool allowed;
  };
  // Apart from the first row, each seal is a single bit set against the byte, kind or item
  // category it meets. The rows with seals 0 and 0x02 carry flags and a kind that other bits
  // refuse, which shows that those two words refuse nothing here.
  const std::vector<Case> cases = {
      {"no seal", 0, 0x80, 0x09, 1, true},
      {"standard attack", 0x08, 0x80, 0, 5, false},
      {"byte 85 bit 0", 0x10, 0, 0x01, 5, false},
      {"byte 85 bit 3", 0x20, 0, 0x08, 5, false},
      {"offensive", 0x80, 0, 0, 2, false},
      {"kind 1", 0x100, 0, 0, 1, false},
      {"kind 1 seal on kind 5", 0x100, 0, 0, 5, true},
      {"item of the sealed category", 0x400, 0, 0x04, 5, false},
      {"item of another category", 0x200, 0, 0x04, 5, true},
      {"not an item skill", 0x400, 0, 0, 5, true},
      {"seal of moving only", 0x02, 0x80, 0x09, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skillinf_t record = rules_test::Effect(kItemSkill, c.kind, 0, c.flags_84, c.flags_85);
    EXPECT_EQ(logic::seal_allows(record, c.seal), c.allowed);
  }
}

TEST_F(UsabilityChecksTest, AllOfTheMpIsAtLeastOneAndTheCostFreeFlagPays) {
  velkor::data::set_ivalue(14, 50);
  auto player = Place({1, 1}, 0x0001);
  skillinf_t everything = Skill();
  // 127 means all the MP there is, not 127 points: 5 MP pays for it and 0 does not.
  everything.mp_cost = 127;
  skillinf_t three = Skill();
  three.mp_cost = 3;
  struct Case {
    std::int32_t mp;
    const skillinf_t* skill;
    bool affordable;
  };
  for (const Case& c : {Case{0, &everything, false}, Case{5, &everything, true}, Case{2, &three, false},
                        Case{3, &three, true}}) {
    SCOPED_TRACE(c.mp);
    unit::set_player_mp(c.mp);
    EXPECT_EQ(logic::skill_affordable(*player, *c.skill), c.affordable);
  }
  // With no MP left, only the cost-free flag set next can make the skill affordable.
  unit::set_player_mp(0);
  (*system_->conditions.values)[0] |= 0x02;
  EXPECT_TRUE(logic::skill_affordable(*player, everything)) << "cost free";
  // The cost-free flag is still on, so the refusal that follows can come only from the seal.
  Give(*player, 25, 0xF38);
  EXPECT_FALSE(logic::skill_affordable(*player, three)) << "usable now comes first";
}

TEST_F(UsabilityChecksTest, TheSecondCostAndTheCompanionTests) {
  skillinf_t costly = Skill();
  costly.id = kCostly;
  costly.dp_cost = 10;
  // The copy keeps the cost of 10 and changes only the id, so any difference in outcome comes from
  // the kind-75 effect.
  skillinf_t plain = costly;
  plain.id = kPlain;
  auto user = Place({0, 0}, 0x0001);
  // Just under the cost of 10. The third argument set to true skips the companion tests but not
  // this cost.
  unit::set_player_dp(9.5f);
  EXPECT_FALSE(logic::check_skill_usable(*user, costly, true)) << "skipping keeps the second cost";
  unit::set_player_dp(30.0f);
  EXPECT_TRUE(logic::check_skill_usable(*user, costly, true)) << "held to the gauge's limit of 20";
  EXPECT_FALSE(logic::check_skill_usable(*user, costly, false)) << "no living companion";

  auto companion = Companion({2, 2}, 1);
  EXPECT_TRUE(logic::check_skill_usable(*user, costly, false)) << "kind 75 with no counting companion";
  // Passive 134 makes the companion count, which turns the kind-75 skill from usable to refused.
  Give(*companion, 134, 0);
  EXPECT_FALSE(logic::check_skill_usable(*user, costly, false))
      << "a present companion made for another skill";
  EXPECT_TRUE(logic::check_skill_usable(*user, costly, true));
  EXPECT_TRUE(logic::check_skill_usable(*user, plain, false)) << "no kind-75 effect";

  Afflict(*companion, kFallen);
  EXPECT_FALSE(logic::check_skill_usable(*user, plain, false)) << "a unit with condition 0x24000028";
  // The fallen companion is still there, so passing now shows that a zero second cost is answered
  // before the companion tests.
  plain.dp_cost = 0;
  EXPECT_TRUE(logic::check_skill_usable(*user, plain, false)) << "no second cost: usable at once";
}

TEST_F(UsabilityChecksTest, TheStandardAttackIsRefusedOnlyByASealOfItsRecord) {
  auto player = Place({1, 1}, 0x0001);
  EXPECT_TRUE(logic::can_standard_attack(*player));
  Give(*player, 25, 0x100);
  EXPECT_TRUE(logic::can_standard_attack(*player)) << "no standard attack record to refuse";
  // Passive 54 alone gives hold reason 2, which is enough to stop the attack with no seal matching
  // a record.
  Give(*player, 54, 0);
  EXPECT_FALSE(logic::can_standard_attack(*player)) << "held";
}

}  // namespace
