// Combination of hostile units: the partner search, the chance test with its counter, the
// gathering's moves and the merge with its hit points, suborders, lines and removals.
#include "battle/logic/movement/combine_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/actors/combine_suborder.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle/logic/suborder_lists.h"
#include "vlib/records/info_lookups.h"

namespace combine_actions_test {

using namespace velkor::battle;

// Drives the combination of enemy units both as a whole, through combine_t's apply, and in pieces,
// through the functions for partner search, ramp, chance and hit points. The fixture writes three
// unit kinds to the btUnit table, places enemies of those kinds in the running battle and applies
// a record whose mode is 1 for a merge or 0 for a gathering. Results are read from the system's
// unit map, the suborders collected in act_ and the link fields of the user's ai. Loops that apply
// a record start and end a battle per case, so a unit from one case cannot serve as a partner in
// the next.
constexpr std::int32_t kLeader = 0x21000a01;
constexpr std::int32_t kPartner = 0x21000a02;
constexpr std::int32_t kMerged = 0x21000a03;
constexpr std::int32_t kSkill = 0x10000a01;

velkor::info::unitinf_t Kind(std::int32_t id, float max_hp) {
  auto record = battle_test::UnitInfo(id, 1, max_hp);
  record.kind = 1;
  return record;
}

// A kind-22 record: mode, the ramp {x0, x1, p0, p1}.
velkor::info::skillinf_t Record(std::int32_t mode, float x0 = 0.0f, float x1 = 0.0f, float p0 = 1.0f,
                                float p1 = 1.0f, std::int32_t merged = kMerged) {
  // The default ramp has both points at 0 and a chance of 1 at both, which gives 1 whatever the
  // count, so tests that are not about chance can leave it out.
  auto record = rules_test::Effect(kSkill, 22);
  record.params[0] = mode;
  record.params[1] = kPartner;
  record.params[2] = merged;
  record.factors[0] = x0;
  record.factors[1] = x1;
  record.factors[2] = p0;
  record.factors[3] = p1;
  return record;
}

template <class Suborder>
std::vector<const Suborder*> All(const act::action_t& action) {
  return rules_test::SubordersOf<Suborder>(action);
}

template <int Timing>
std::vector<std::string> Lines(const act::action_t& action) {
  return rules_test::LogLines<Timing>(action);
}

// act_, context_ and touched_ are shared by all applications within a test, so a case that leaves
// suborders behind must clear act_ before the next one counts them.
class CombineActionsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The merged kind's maximum of 10 lies below some of the expected sums, such as 42, so a merge
    // that capped hit points at the kind's maximum would show up.
    Write<velkor::info::unitinf_t>("btUnit",
                                   {Kind(kLeader, 50.0f), Kind(kPartner, 20.0f), Kind(kMerged, 10.0f)});
    load_bt_text();
    get_bt_text_group(1)[kLeader] = velkor::make_basic_string("Leader");
    get_bt_text_group(1)[kPartner] = velkor::make_basic_string("Partner");
    get_bt_text_group(1)[kMerged] = velkor::make_basic_string("Giant");
    // Each template carries its own number, so a log line tells which message was used as well as
    // the unit name filled in.
    for (int id : {138, 139, 167})
      get_bt_text_group(2)[id] = velkor::make_basic_string(("m" + std::to_string(id) + " <unit>").c_str());
    // The list of aware npcs is reached through a static call and is not tied to this fixture, so
    // its length is kept for TearDown to cut it back.
    aware_before_ = unit::npc_unit_t::aware_npcs().size();
  }
  void TearDown() override {
    unit::npc_unit_t::aware_npcs().resize(aware_before_);
    if (current_system() != nullptr) current_system()->units.clear();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  std::shared_ptr<unit::enemy_unit_t> Enemy(grid_point_t cell, double hp, std::int32_t race,
                                            std::int32_t type = 0x100) {
    // The lookup result is dereferenced unchecked, so race must be one of the kinds written in
    // SetUp.
    const velkor::info::unitinf_t& record = *velkor::info::find_unitinf(race);
    auto made = std::static_pointer_cast<unit::enemy_unit_t>(
        current_system()->add_npc_unit(record, cell, 2, 0, 1, false, false, true, nullptr, 0, 0).unit);
    // The side is set after creation. Passing 0x02 gives an object of the enemy class that the
    // combination rules do not count as an enemy.
    made->type = type;
    made->set_hp(hp, false, made->get_max_hp());
    return made;
  }
  bool Apply(const velkor::info::skillinf_t& record, const std::shared_ptr<unit::unit_t>& user,
             const std::shared_ptr<unit::unit_t>& target, std::int32_t hit_level = 2) {
    // The action gets a raw pointer to this entry, so the fixture owns it and it stays alive after
    // Apply returns.
    user_entry_ = std::make_unique<logic::target_entry_t>(user);
    logic::combine_t action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
    // Only the serial and the hit level are filled in. Level 2 counts as a hit, while level 1
    // makes the application refuse.
    act::subject_t subject;
    subject.serial = target->serial;
    subject.hit_level = hit_level;
    logic::target_entry_t entry(target);
    return action.apply(subject, entry);
  }
  // Searches by record id because the test cannot know the serial of a merged unit beforehand.
  // Returns null when the kind is absent, and the first in map order when there are several.
  std::shared_ptr<unit::unit_t> UnitOfKind(std::int32_t kind) const {
    for (const auto& [serial, unit] : current_system()->units)
      if (unit && unit->info != nullptr && unit->info->id == kind) return unit;
    return nullptr;
  }

  velkor::info::skillinf_t skill_ = rules_test::Effect(kSkill, 1);
  logic::use_context_t context_{&skill_, 0, {}, 0};
  act::action_t act_;
  logic::touched_items_t touched_;
  std::unique_ptr<logic::target_entry_t> user_entry_;
  std::size_t aware_before_ = 0;
};

TEST_F(CombineActionsTest, AMergeHasTheFlooredSumOfTheMembersHitPointsAndAtLeastOne) {
  // Members are floored one by one before adding. The second case tells this apart from flooring
  // the total: 1.9 and 1.2 give 1 + 1 = 2, whereas their sum of 3.1 would give 3.
  struct Case {
    double leader;
    double partner;
    double merged;
  } cases[] = {{30.7, 12.2, 42.0}, {1.9, 1.2, 2.0}, {1.0, 1.0, 2.0}};
  for (const Case& c : cases) {
    Start();
    auto leader = Enemy({1, 1}, c.leader, kLeader);
    auto partner = Enemy({3, 1}, c.partner, kPartner);
    ASSERT_TRUE(Apply(Record(1), leader, leader)) << c.leader;
    auto merged = UnitOfKind(kMerged);
    ASSERT_TRUE(merged) << c.leader;
    EXPECT_EQ(merged->get_raw_hp(), c.merged) << "may exceed the kind's maximum of 10";
    EXPECT_EQ((grid_point_t{merged->area.x0, merged->area.z0}), (grid_point_t{1, 1}));
    EXPECT_EQ(current_system()->units.count(leader->serial), 0u);
    EXPECT_EQ(current_system()->units.count(partner->serial), 0u);
    // The leader has left the unit map, but the test's shared pointer keeps it alive, so its ai
    // can still be read.
    EXPECT_EQ(leader->get_ai()->link_serial, -1) << "the user never combines alone again";
    act_.clear();
    EndBattle();
  }
}

TEST(CombineHitPointsTest, TheFlooredSumWithOneAtLeast) {
  // The same rule without a battle. Two members at 0.4 floor to 0 + 0 and are raised to 1, three
  // at 2.99 give 2 + 2 + 2 = 6 and not 8, and an empty list also gives 1.
  struct Case {
    std::vector<double> members;
    double merged;
  } cases[] = {{{30.7, 12.2}, 42.0}, {{0.4, 0.4}, 1.0}, {{0.0}, 1.0}, {{2.99, 2.99, 2.99}, 6.0}, {{}, 1.0}};
  for (const Case& c : cases) EXPECT_EQ(logic::merged_hit_points(c.members), c.merged) << c.members.size();
}

TEST_F(CombineActionsTest, AMergeShowsTheNewUnitQueuesOneCombinePerPartnerAndNamesEveryone) {
  Start();
  auto leader = Enemy({1, 1}, 20.0, kLeader);
  auto partner = Enemy({4, 2}, 10.0, kPartner);
  ASSERT_TRUE(Apply(Record(1), leader, leader));
  auto merged = UnitOfKind(kMerged);
  ASSERT_TRUE(merged);
  // A merge puts the new unit's serial into merged, where a gathering queues the same suborder
  // with 0.
  const auto combines = All<act::combine_t>(act_);
  ASSERT_EQ(combines.size(), 1u);
  EXPECT_EQ(combines[0]->partner, partner->serial);
  EXPECT_EQ(combines[0]->target, leader->serial);
  EXPECT_EQ(combines[0]->merged, merged->serial);
  EXPECT_EQ(combines[0]->target_position, (grid_point_t{1, 1}));
  ASSERT_EQ(All<act::show_hp_t>(act_).size(), 1u);
  EXPECT_EQ(All<act::show_hp_t>(act_)[0]->hp, 30.0);
  EXPECT_EQ(All<act::update_marker_t>(act_).size(), 1u);
  // The partner's line comes at timing 0 and the new unit's at timing 6. Neither timing has a line
  // for the leader.
  EXPECT_EQ(Lines<0>(act_), (std::vector<std::string>{"m138 [ff8000]Partner[]"}));
  EXPECT_EQ(Lines<6>(act_), (std::vector<std::string>{"m139 [ff8000]Giant[]"}));
  EXPECT_EQ(merged->dir, leader->dir);
}

TEST_F(CombineActionsTest, TheApplicationRefusesWhatItCannotCombine) {
  // Each row breaks one condition and keeps the others valid, so the name of a failing case points
  // to the condition. A leader at 0.5 hit points already counts as fallen.
  struct Case {
    const char* name;
    std::int32_t hit_level;
    double leader_hp;
    std::int32_t leader_type;
    std::int32_t merged_kind;
    bool partner;
  } cases[] = {
      {"not hit", 1, 20.0, 0x100, kMerged, true},
      {"a fallen leader", 2, 0.5, 0x100, kMerged, true},
      {"a leader not on the enemy side", 2, 20.0, 0x02, kMerged, true},
      {"no unit record for the merged kind", 2, 20.0, 0x100, 0x21000aff, true},
      {"no partner on the floor", 2, 20.0, 0x100, kMerged, false},
  };
  for (const Case& c : cases) {
    Start();
    auto leader = Enemy({1, 1}, c.leader_hp, kLeader, c.leader_type);
    if (c.partner) Enemy({3, 1}, 10.0, kPartner);
    // Taken after the units are placed. An unchanged count, an empty log and a link_serial still
    // at 0 show together that a refusal leaves no half-done merge.
    const std::size_t before = current_system()->units.size();
    EXPECT_FALSE(Apply(Record(1, 0, 0, 1, 1, c.merged_kind), leader, leader, c.hit_level)) << c.name;
    EXPECT_EQ(current_system()->units.size(), before) << c.name;
    EXPECT_TRUE(act_.log_suborders.empty()) << c.name;
    EXPECT_EQ(leader->get_ai()->link_serial, 0) << c.name;
    EndBattle();
  }
}

TEST_F(CombineActionsTest, ThePartnerSearchTakesTheFirstLivingEnemyOfTheKindAndNeedsAnNpc) {
  Start();
  // The units are placed in the order the search is expected to meet them: two that it must skip,
  // then the one it must take, then a second valid one that it must not reach.
  auto leader = Enemy({0, 0}, 20.0, kLeader);
  auto fallen = Enemy({1, 0}, 0.5, kPartner);
  auto ally = Enemy({2, 0}, 10.0, kPartner, 0x02);
  auto first = Enemy({3, 0}, 10.0, kPartner);
  auto second = Enemy({4, 0}, 10.0, kPartner);
  logic::combine_partners_t found = logic::find_combine_partner(*leader, Record(1));
  ASSERT_TRUE(found.found);
  ASSERT_EQ(found.units.size(), 1u);
  EXPECT_EQ(found.units[0], first) << "the fallen one and the one on the player's side are passed by";

  // The shared pointers keep both units alive outside the map, so second can be put back further
  // down.
  current_system()->units.erase(first->serial);
  current_system()->units.erase(second->serial);
  auto player = AddPlayer(kPartner, {5, 0}, 30.0);
  // 0x101 still contains the 0x100 of an enemy, so it is not the side that rules the player out.
  player->type = 0x101;
  // A living computer unit of the kind after it in map order.
  current_system()->units[player->serial + 1] = second;
  found = logic::find_combine_partner(*leader, Record(1));
  EXPECT_FALSE(found.found) << "the first of the kind is no computer unit, and the search stops there";
  EXPECT_TRUE(found.units.empty());
  (void)fallen;
  (void)ally;
  (void)second;
}

TEST_F(CombineActionsTest, TheRampIsUnclampedAndFlatWhenItsPointsCoincide) {
  // The chance is linear through both points and runs on past them: with 0 at 0 and 1 at 10, an x
  // of 20 gives 2 and an x of -10 gives -1. When x0 equals x1 there is no slope to compute and the
  // result is p1, here 0.75, on either side of the point.
  struct Case {
    float x0, x1, p0, p1;
    double x;
    double chance;
  } cases[] = {
      {0.0f, 10.0f, 0.0f, 1.0f, 5.0, 0.5},    {0.0f, 10.0f, 0.0f, 1.0f, 20.0, 2.0},
      {0.0f, 10.0f, 0.0f, 1.0f, -10.0, -1.0}, {3.0f, 3.0f, 0.25f, 0.75f, 100.0, 0.75},
      {3.0f, 3.0f, 0.25f, 0.75f, -7.0, 0.75}, {0.0f, 4.0f, 0.5f, 0.5f, 99.0, 0.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(logic::combine_ramp(Record(0, c.x0, c.x1, c.p0, c.p1), c.x), c.chance) << c.x;
}

TEST_F(CombineActionsTest, TheGatheringCounterRisesOncePerTurnAndAForcedValueDecides) {
  Start();
  auto user = Enemy({0, 0}, 20.0, kLeader);
  auto candidate = Enemy({2, 0}, 20.0, kLeader);
  logic::ai_t& ai = *user->get_ai();
  const auto always = Record(0, 0.0f, 10.0f, 1.0f, 1.0f);
  // The last argument forces the outcome, 1 for yes and 2 for no, while 0 asks for the real test.
  // The ramp is flat at 1, so it cannot be what makes the second call fail.
  EXPECT_TRUE(logic::combine_chance(*user, *candidate, always, 1));
  EXPECT_FALSE(logic::combine_chance(*user, *candidate, always, 2));
  EXPECT_EQ(ai.link_serial, 0) << "a forced value leaves the counter alone";

  // Both calls fall in turn 7. The first raises link_serial from 0 to 1 and the turn is kept in
  // link_turn, so the second adds nothing.
  current_system()->turn.turn_count = 7;
  EXPECT_TRUE(logic::combine_chance(*user, *candidate, always, 0));
  EXPECT_TRUE(logic::combine_chance(*user, *candidate, always, 0));
  EXPECT_EQ(ai.link_serial, 1);
  EXPECT_EQ(ai.link_turn, 7u);
  current_system()->turn.turn_count = 8;
  // From 0 at one count up to 1 at two: the counter 2 passes, the counter 1 would not.
  EXPECT_TRUE(logic::combine_chance(*user, *candidate, Record(0, 1.0f, 2.0f, 0.0f, 1.0f), 0));
  EXPECT_EQ(ai.link_serial, 2);
  // Still turn 8, so the counter stays at 2, which is where this ramp begins with a chance of 0.
  EXPECT_FALSE(logic::combine_chance(*user, *candidate, Record(0, 2.0f, 3.0f, 0.0f, 1.0f), 0));

  // -1 is the mark a merge leaves on its user. It has to survive a call in a new turn, because
  // raised by one it would read 0 and the unit could start counting again.
  ai.link_serial = -1;
  current_system()->turn.turn_count = 9;
  EXPECT_FALSE(logic::combine_chance(*user, *candidate, always, 0)) << "a combined user never tries alone";
  EXPECT_EQ(ai.link_serial, -1);
  auto ally = Enemy({4, 0}, 20.0, kLeader, 0x02);
  EXPECT_FALSE(logic::combine_chance(*user, *ally, always, 1)) << "a candidate off the enemy side";
  // A merged kind without a unit record outweighs the forced yes, even in mode 0.
  EXPECT_FALSE(logic::combine_chance(*user, *candidate, Record(0, 0, 0, 1, 1, 0x21000aff), 1));
}

TEST_F(CombineActionsTest, AMergesChanceCountsTheMembersCombineValues) {
  Start();
  auto user = Enemy({0, 0}, 20.0, kLeader);
  auto candidate = Enemy({2, 0}, 20.0, kLeader);
  // The ramp passes from a count of 5 on.
  const auto from_five = Record(1, 4.0f, 5.0f, 0.0f, 1.0f);
  EXPECT_FALSE(logic::combine_chance(*user, *candidate, from_five, 0)) << "no partner";
  auto partner = Enemy({4, 0}, 20.0, kPartner);
  // A merge counts the candidate's value plus the partner's. 3 + 1 = 4 is the foot of the ramp
  // with chance 0, and 3 + 2 = 5 reaches chance 1, so no draw in between can blur the result.
  candidate->get_ai()->combine_value = 3;
  partner->get_ai()->combine_value = 1;
  EXPECT_FALSE(logic::combine_chance(*user, *candidate, from_five, 0));
  partner->get_ai()->combine_value = 2;
  EXPECT_TRUE(logic::combine_chance(*user, *candidate, from_five, 0));
  auto player = AddPlayer(kLeader, {5, 3}, 30.0);
  player->type = 0x101;
  // This ramp is 0 everywhere, so the yes cannot have come from the ramp.
  EXPECT_TRUE(logic::combine_chance(*user, *player, Record(1, 0, 1, 0, 0), 0))
      << "a candidate that is no computer unit merges whenever a partner exists";
}

TEST_F(CombineActionsTest, AGatheringMovesThePartnerTwoStepsBeyondTheLeaderOrLeavesIt) {
  // The goal lies two cells from the leader toward the partner on each axis where they differ:
  // from {1, 1} toward {5, 3} it is {3, 3}. In the second case the goal {3, 1} is taken and the
  // partner ends on {4, 1}. In the third the goal is {2, 0}, and the one free cell, {10, 0}, is
  // too far from it, so the partner stays.
  struct Case {
    const char* name;
    std::vector<std::string> floor;
    grid_point_t partner;
    std::vector<grid_point_t> blockers;
    grid_point_t after;
    std::int32_t facing;
    bool moved;
  } cases[] = {
      {"toward the partner's side", {"111111", "111111", "111111", "111111"}, {5, 3}, {}, {3, 3}, 3, true},
      {"nearest free cell to the goal",
       {"111111", "111111", "111111", "111111"},
       {5, 1},
       {{3, 1}},
       {4, 1},
       2,
       true},
      {"no free cell within reach",
       {"111111111111"},
       {11, 0},
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}},
       {11, 0},
       2,
       false},
  };
  for (const Case& c : cases) {
    StartBattle();
    LoadFloor(c.floor);
    // The single-row floor has no row 1, so there the leader stands on {0, 0}.
    auto leader = Enemy({c.floor.size() == 1 ? 0 : 1, c.floor.size() == 1 ? 0 : 1}, 20.0, kLeader);
    auto partner = Enemy(c.partner, 10.0, kPartner);
    for (grid_point_t cell : c.blockers) Place(cell, 0x100);
    // The facing in the case table counts only when the partner moves; otherwise it must keep this
    // one.
    const std::int32_t facing_before = partner->dir;
    ASSERT_TRUE(Apply(Record(0), leader, leader)) << c.name;
    EXPECT_EQ((grid_point_t{partner->area.x0, partner->area.z0}), c.after) << c.name;
    EXPECT_EQ(partner->dir, c.moved ? c.facing : facing_before) << c.name;
    const auto combines = All<act::combine_t>(act_);
    ASSERT_EQ(combines.size(), 1u) << c.name;
    EXPECT_EQ(combines[0]->merged, 0) << c.name;
    // A partner that finds no cell still gets its combine suborder, with an empty list of moves,
    // and the log below is the same in both situations.
    EXPECT_EQ(combines[0]->moves.size(), c.moved ? 1u : 0u) << c.name;
    EXPECT_EQ(Lines<6>(act_), (std::vector<std::string>{"m138 [ff8000]Leader[]", "m138 [ff8000]Partner[]",
                                                        "m167 [ff8000]Leader[]"}))
        << c.name;
    EXPECT_EQ(current_system()->units.count(partner->serial), 1u) << "a gathering erases nobody";
    act_.clear();
    EndBattle();
  }
}

}  // namespace combine_actions_test
