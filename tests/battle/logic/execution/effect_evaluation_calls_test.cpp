// How computer units weigh an effect: the memo of one decision, the walk over the directions a
// skill is tried in, the adjacency of the floor-effect kinds and the evaluations by kind.
#include "battle/logic/execution/effect_evaluation_calls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/core/system.h"
#include "data/items/item_list.h"
#include "data/sections/game_sections.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace effect_evaluation_calls_test {

using namespace velkor::battle;

constexpr std::int32_t kSkill = 0x10000c31;
constexpr std::int32_t kHerb = 0x23000c01;
constexpr std::int32_t kKnownHerb = 0x23000c02;
constexpr std::int32_t kSword = 0x23000c03;
// A target mask with every bit set, so the mask itself refuses nobody. The tests that need a
// refusal use 0x03, which turns an enemy of type 0x100 away.
constexpr std::uint8_t kEveryone = 0xFF;

// The calls of a counting evaluation: the candidate and the extra it got.
struct call_t {
  const unit::unit_t* candidate;
  std::int32_t extra;
};
// Counting is a free function and has no object to record into, so the calls sit in a static that
// outlives the test. SetUp has to empty it.
std::vector<call_t>& Calls() {
  static std::vector<call_t> calls;
  return calls;
}
// The code each candidate answers.
std::map<const unit::unit_t*, std::int32_t>& Codes() {
  static std::map<const unit::unit_t*, std::int32_t> codes;
  return codes;
}
// Stands in for a real evaluation: it notes who was asked and with which extra, then gives the
// prepared code. A candidate without a prepared code answers 0, which means wanted.
std::int32_t Counting(unit::unit_t&, unit::unit_t& candidate, const velkor::info::skillinf_t&,
                      std::int32_t extra) {
  Calls().push_back({&candidate, extra});
  return Codes()[&candidate];
}

// The record is looked up at once, so the unit table must be written before an item is built. An
// id missing from the table serves as the item without a record.
velkor::data::item_t BagItem(std::int32_t id, std::uint32_t flags, std::int32_t wearer = 0) {
  velkor::data::item_t item;
  item.id = id;
  item.info = velkor::info::find_unitinf(id);
  item.flags = flags;
  item.wearer = wearer;
  item.stack_count = 1;
  return item;
}

// Holds what one decision needs, a record and a memo, and puts the shared bag back after the test.
// A new fixture object per test also means an empty memo.
class EffectEvaluationCallsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    auto known = battle_test::UnitInfo(kKnownHerb);
    // Bit 0 of byte 68 is the one difference between the two herbs. It makes the second one known
    // by its kind, so there is nothing to forget about it.
    reinterpret_cast<std::uint8_t*>(&known)[68] = 0x01;
    Write<velkor::info::unitinf_t>("btUnit",
                                   {battle_test::UnitInfo(kHerb), known, battle_test::UnitInfo(kSword)});
    Calls().clear();
    Codes().clear();
    // The bag belongs to the game data and not to the fixture, so its contents are copied here and
    // written back in TearDown.
    saved_bag_ = velkor::data::bag_section().records();
    Start();
  }
  void TearDown() override {
    velkor::data::bag_section().modify() = saved_bag_;
    if (current_system() != nullptr) current_system()->units.clear();
    // The codes are keyed by unit address. Left in place, they could answer for a later unit that
    // happens to be allocated at the same address.
    Codes().clear();
    rules_test::RulesTest::TearDown();
  }
  // Places a unit and prepares the code Counting will return for it: 0 wanted, 1 listed, 2
  // indifferent, 3 rejected.
  std::shared_ptr<battle_test::TestUnit> Candidate(grid_point_t cell, std::int32_t type, std::int32_t code) {
    auto unit = Place(cell, type);
    Codes()[unit.get()] = code;
    return unit;
  }

  velkor::info::skillinf_t record_ = rules_test::Effect(kSkill, 31, kEveryone);
  logic::evaluation_memo_t memo_;
  std::vector<velkor::data::item_t> saved_bag_;
};

TEST_F(EffectEvaluationCallsTest, TheMemoRunsEachCandidateOnceAndRejectsMissingOrRefusedOnes) {
  auto user = Place({0, 0}, 0x100);
  auto candidate = Candidate({1, 0}, 0x01, 0);
  // A missing candidate gives 3, the same code as a rejection, so callers need no separate null
  // case.
  EXPECT_EQ(logic::evaluate_memoised(*user, nullptr, record_, memo_, Counting, 0), 3);
  auto players_only = rules_test::Effect(kSkill, 31, 0x03);
  auto enemy = Candidate({2, 0}, 0x100, 0);
  // The mask is checked before the evaluation. The enemy would have answered 0, so the 3 can only
  // come from the refusal.
  EXPECT_EQ(logic::evaluate_memoised(*user, enemy, players_only, memo_, Counting, 0), 3);
  EXPECT_TRUE(Calls().empty()) << "neither ran the evaluation";

  EXPECT_EQ(logic::evaluate_memoised(*user, candidate, record_, memo_, Counting, 0), 0);
  // Both the prepared code and the extra now differ, yet the stored 0 comes back and the call
  // count stays at one.
  Codes()[candidate.get()] = 2;
  EXPECT_EQ(logic::evaluate_memoised(*user, candidate, record_, memo_, Counting, 1), 0)
      << "the decision keeps the first code";
  EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(EffectEvaluationCallsTest, TheDirectionWalkLeavesTheFacingAndCarriesTheFirstResultAsExtra) {
  auto user = Place({0, 0}, 0x100);
  // The facing differs from the directions 2, 4 and 6 tried below, so a walk that failed to
  // restore it would be noticed.
  user->dir = 5;
  auto wanted = Candidate({1, 0}, 0x02, 0);
  auto listed = Candidate({2, 0}, 0x02, 1);
  auto indifferent = Candidate({3, 0}, 0x02, 2);
  auto rejected = Candidate({4, 0}, 0x02, 3);
  auto later = Candidate({5, 0}, 0x02, 2);
  std::vector<logic::direction_group_t> groups{
      {2, 0, {rejected, wanted, later}}, {4, 0, {listed, indifferent}}, {6, 0, {rejected, nullptr}}};
  std::set<std::int32_t> noted;
  EXPECT_TRUE(logic::evaluate_by_direction(*user, groups, record_, memo_, Counting, &noted, false));
  EXPECT_EQ(user->dir, 5);
  // Only code 0 raises the count. Group 0 has one such candidate; the listed one in group 1 puts
  // its direction into the noted set instead.
  EXPECT_EQ(groups[0].useful_count, 1);
  EXPECT_EQ(groups[1].useful_count, 0);
  EXPECT_EQ(groups[2].useful_count, 0);
  EXPECT_EQ(noted, (std::set<std::int32_t>{4}));
  // Six candidates are named but five are evaluated: the rejected one is answered from the memo in
  // the last group, and the null one is never passed on.
  ASSERT_EQ(Calls().size(), 5u);
  // The rejected first one leaves the extra at 0; the wanted one makes it 1 for the rest.
  EXPECT_EQ(Calls()[0].extra, 0);
  EXPECT_EQ(Calls()[1].extra, 0);
  EXPECT_EQ(Calls()[2].candidate, later.get());
  EXPECT_EQ(Calls()[2].extra, 1);
  // A listed first one makes it 2.
  EXPECT_EQ(Calls()[4].candidate, indifferent.get());
  EXPECT_EQ(Calls()[4].extra, 2);

  // One direction holds a rejected candidate and the other nobody, so no direction is worth trying
  // and the walk returns false. The null set shows that noting directions is optional.
  std::vector<logic::direction_group_t> hopeless{{1, 0, {rejected}}, {3, 0, {}}};
  EXPECT_FALSE(logic::evaluate_by_direction(*user, hopeless, record_, memo_, Counting, nullptr, false));
  EXPECT_EQ(hopeless[0].useful_count, 0);
  EXPECT_EQ(user->dir, 5);
}

TEST_F(EffectEvaluationCallsTest, PlayerFirstPutsThePlayerAheadWithoutReorderingTheGroup) {
  auto user = Place({0, 0}, 0x100);
  auto companion = Candidate({1, 0}, 0x02, 2);
  auto player = Candidate({2, 0}, 0x01, 0);
  // The companion comes first in the list, so seeing the player evaluated first proves the flag
  // works.
  std::vector<logic::direction_group_t> groups{{2, 0, {companion, player}}};
  EXPECT_TRUE(logic::evaluate_by_direction(*user, groups, record_, memo_, Counting, nullptr, true));
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0].candidate, player.get());
  // The player's code 0 sets the extra to 1 for the companion. This is why the order matters: the
  // other way round, the companion would have got 0.
  EXPECT_EQ(Calls()[1].extra, 1);
  EXPECT_EQ(groups[0].hit_units[0], companion) << "the group's own list keeps its order";
}

TEST_F(EffectEvaluationCallsTest, AdjacencyNeedsAnEnemyUserAndAPlayerSideCandidateThatTouches) {
  struct Case {
    const char* name;
    std::int32_t user_type;
    grid_point_t candidate;
    std::int32_t candidate_type;
    bool special;
    bool adjacent;
  } cases[] = {
      {"side by side", 0x100, {3, 2}, 0x02, false, true},
      {"diagonal contact", 0x100, {3, 3}, 0x01, false, true},
      {"a cell between", 0x100, {4, 2}, 0x02, false, false},
      {"bit 9 reaches anyone", 0x300, {5, 0}, 0x02, false, true},
      {"a player-side user", 0x01, {3, 2}, 0x02, false, false},
      {"an enemy-side candidate", 0x100, {3, 2}, 0x102, false, false},
      {"a special candidate", 0x300, {3, 2}, 0x02, true, false},
  };
  // The special case gives its user bit 9, which otherwise reaches anyone, and a player-side
  // candidate next to it. The refusal can therefore only come from this record.
  const velkor::info::unitinf_t& special =
      infos_.emplace_back(battle_test::UnitInfo(0x21000c50, 1, 50.0f, 0x02));
  for (const Case& c : cases) {
    // The user stands at (2, 2), so (3, 3) touches it by a corner while (4, 2) leaves a free cell
    // between them.
    auto user = Place({2, 2}, c.user_type);
    auto candidate = Place(c.candidate, c.candidate_type);
    if (c.special) candidate->info = &special;
    EXPECT_EQ(logic::evaluation_adjacent(*user, *candidate), c.adjacent) << c.name;
    current_system()->units.clear();
  }
}

TEST_F(EffectEvaluationCallsTest, TheFloorEffectKindsFollowTheRunningStateAndTheBarrier) {
  auto enemy = Place({2, 2}, 0x100);
  auto companion = Place({3, 2}, 0x02);
  auto far = Place({5, 0}, 0x02);
  auto ally = Place({0, 0}, 0x02);
  system_t& system = *current_system();
  EXPECT_EQ(logic::evaluate_alert(*enemy, *companion, record_, 0), 0);
  // Code 2 is the answer for a companion out of contact: the effect is of no interest there, but
  // the candidate is not rejected.
  EXPECT_EQ(logic::evaluate_alert(*enemy, *far, record_, 0), 2);
  EXPECT_EQ(logic::evaluate_anacoustic(*enemy, *companion, record_, 0), 0);
  EXPECT_EQ(logic::evaluate_loss(*enemy, *companion, record_, 0), 0);
  EXPECT_EQ(logic::evaluate_loss(*enemy, *far, record_, 0), 2);
  EXPECT_EQ(logic::evaluate_dealert(*ally, *enemy, record_, 0), 2) << "nothing to lower";

  // The trap lies under the companion and not under the enemy. The same pair that gave 0 for the
  // alert a few lines up now gives 2.
  LayTrap({3, 2}, 5);
  EXPECT_EQ(logic::evaluate_alert(*enemy, *companion, record_, 0), 2) << "one stands on a barrier, one not";
  EXPECT_EQ(logic::evaluate_loss(*enemy, *companion, record_, 0), 0) << "the loss ignores barriers";

  // A running alert turns the answers round: raising it again is pointless for near and far
  // candidates alike, while lowering it is wanted by a player-side user.
  system.conditions.alert =
      std::make_unique<combined_flags_t::state_t>(combined_flags_t::state_t{3, 0.5f, 1});
  system.conditions.loss = std::make_unique<std::int32_t>(4);
  for (const auto& candidate : {companion, far, ally}) {
    EXPECT_EQ(logic::evaluate_alert(*enemy, *candidate, record_, 0), 2);
    EXPECT_EQ(logic::evaluate_dealert(*ally, *candidate, record_, 0), 0);
    EXPECT_EQ(logic::evaluate_loss(*enemy, *candidate, record_, 0), 2);
  }
  EXPECT_EQ(logic::evaluate_dealert(*enemy, *ally, record_, 0), 2) << "an enemy never lowers it";
  // No anacoustic state was ever set in this test, so there is nothing to end, although the alert
  // and the loss are both running.
  EXPECT_EQ(logic::evaluate_deanacoustic(*ally, *enemy, record_, 0), 2);
  system.conditions.alert.reset();
  system.conditions.loss.reset();
}

// Forgetting needs an identified item whose kind is not already known; dropping needs just a loose
// item with a record. That is why the unidentified herb and the known one differ between the two
// columns.
TEST_F(EffectEvaluationCallsTest, TheBagKindsWantAPlayerWithSomethingLoose) {
  struct Case {
    const char* name;
    std::vector<velkor::data::item_t> bag;
    std::int32_t forget;
    std::int32_t drop;
  } cases[] = {
      {"an identified herb", {BagItem(kHerb, velkor::data::item_t::kIdentified)}, 0, 0},
      {"only worn equipment", {BagItem(kSword, velkor::data::item_t::kEquipment | 0x10, 0x21000001)}, 2, 2},
      {"unidentified", {BagItem(kHerb, velkor::data::item_t::kUnidentified)}, 2, 0},
      {"known by its kind", {BagItem(kKnownHerb, velkor::data::item_t::kIdentified)}, 2, 0},
      {"no record", {BagItem(0x23000cff, velkor::data::item_t::kIdentified)}, 2, 2},
      {"an empty bag", {}, 2, 2},
  };
  auto enemy = Place({2, 2}, 0x100);
  auto player = AddPlayer(0x21000100, {3, 2}, 30.0);
  auto companion = Place({3, 3}, 0x02);
  for (const Case& c : cases) {
    // The assignment replaces the whole bag, so nothing from the case before can affect the next
    // result.
    velkor::data::bag_section().modify() = c.bag;
    EXPECT_EQ(logic::evaluate_forget_item(*enemy, *player, record_, 0), c.forget) << c.name;
    EXPECT_EQ(logic::evaluate_drop_items(*enemy, *player, record_, 0), c.drop) << c.name;
    // The companion gets 2 even when the bag holds a suitable herb, since the bag counts for the
    // player alone.
    EXPECT_EQ(logic::evaluate_forget_item(*enemy, *companion, record_, 0), 2) << c.name;
    EXPECT_EQ(logic::evaluate_drop_items(*enemy, *companion, record_, 0), 2) << c.name;
  }
}

TEST_F(EffectEvaluationCallsTest, EveryEvaluatedKindHasItsEvaluationAndOthersNone) {
  for (std::int32_t kind : {21, 22, 29, 31, 32, 37, 49, 52, 56, 62, 63, 81, 82})
    EXPECT_NE(logic::evaluation_for_kind(kind), nullptr) << kind;
  for (std::int32_t kind : {0, 1, 83, 90, -1}) EXPECT_EQ(logic::evaluation_for_kind(kind), nullptr) << kind;
  auto user = Place({0, 0}, 0x100);
  auto candidate = Place({5, 3}, 0x02);
  // Calling the result shows that the function is usable and not just present. The candidate is
  // far from the user, so this kind does not need contact.
  EXPECT_EQ(logic::evaluation_for_kind(63)(*user, *candidate, record_, 0), 0);
}

TEST_F(EffectEvaluationCallsTest, AStealCandidateIsMarkedNotedOrDroppedByItsCode) {
  auto user = Place({0, 0}, 0x100);
  // This facing is the value that code 1 is expected to put into the noted set, and the evaluation
  // must not change it.
  user->dir = 6;
  struct Case {
    std::int32_t code;
    bool kept;
    bool wanted;
    std::set<std::int32_t> noted;
  };
  const Case cases[] = {
      {0, true, true, {}}, {1, true, false, {6}}, {2, true, false, {}}, {3, false, false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Units from earlier cases stay in the system, so each new one has its own address and its own
    // memo entry.
    auto unit = Place({2, 1}, 0x01);
    // A code the decision already holds is acted on without evaluating again.
    memo_[unit.get()] = c.code;
    logic::candidate_entry_t candidate{unit, false};
    std::set<std::int32_t> noted;
    EXPECT_EQ(logic::evaluate_steal_candidate(*user, candidate, record_, memo_, &noted), c.kept);
    EXPECT_EQ(candidate.useful, c.wanted);
    EXPECT_EQ(noted, c.noted);
    // A second entry for the same unit passes no set. Code 1 would normally note a direction and
    // must cope with the null pointer.
    logic::candidate_entry_t again{unit, false};
    EXPECT_EQ(logic::evaluate_steal_candidate(*user, again, record_, memo_, nullptr), c.kept)
        << "no direction set to fill";
  }
  EXPECT_EQ(user->dir, 6);

  logic::candidate_entry_t none{nullptr, false};
  EXPECT_FALSE(logic::evaluate_steal_candidate(*user, none, record_, memo_, nullptr));
  auto enemy = Place({3, 2}, 0x100);
  // The memo already holds a wanted code for this enemy. If it were asked before the mask, the
  // candidate would be kept.
  memo_[enemy.get()] = 0;
  logic::candidate_entry_t refused{enemy, false};
  EXPECT_FALSE(
      logic::evaluate_steal_candidate(*user, refused, rules_test::Effect(kSkill, 31, 0x03), memo_, nullptr))
      << "the record's mask refuses the enemy before the memo is asked";
  EXPECT_FALSE(refused.useful);

  // A fresh candidate runs the steal kind's evaluation with extra 0 and keeps its code.
  auto player = Place({1, 1}, 0x01);
  // The expected code is taken from the evaluation itself, so the test checks how a code is acted
  // on and not which code this position gives.
  const std::int32_t expected = logic::evaluation_for_kind(37)(*user, *player, record_, 0);
  logic::candidate_entry_t fresh{player, false};
  std::set<std::int32_t> noted;
  EXPECT_EQ(logic::evaluate_steal_candidate(*user, fresh, record_, memo_, &noted), expected != 3);
  EXPECT_EQ(memo_.at(player.get()), expected);
  EXPECT_EQ(fresh.useful, expected == 0);
  // The direction is noted for code 1 and for no other code, which the size shows as either one
  // entry or none.
  EXPECT_EQ(noted.size(), expected == 1 ? 1u : 0u);
}

}  // namespace effect_evaluation_calls_test
