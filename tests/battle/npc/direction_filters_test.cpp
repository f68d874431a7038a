// The narrowing of a skill's directions by the hits a computer unit prefers, the main-target
// choice and the chained-skill lookup.
#include "battle/npc/direction_filters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_records/range_table.h"
#include "battle/unit/controllers.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle_records/range_writer.h"

namespace direction_filters_test {

using namespace velkor::battle;

constexpr std::int32_t kSkill = 0x10000f31;
constexpr std::int32_t kFirst = 0x10000f32;
constexpr std::int32_t kSecond = 0x10000f33;
constexpr std::int32_t kRange = 0x22000f01;
constexpr std::int32_t kCharm = 0x24000f01;
constexpr std::int32_t kPlayerRace = 0x21000f00;

// Builds the effect record that chains a skill to one or two followers, held in the first two
// parameters. The effect shares the skill's id with bit 0x800000 added: 0x10000f31 becomes
// 0x10800f31.
velkor::info::skillinf_t Chain(std::int32_t skill, std::int32_t first, std::int32_t second) {
  auto record = rules_test::Effect(skill | 0x800000, 50);
  record.params[0] = first;
  record.params[1] = second;
  return record;
}

// The tests share one choice_ that points at the fixture's unit, skill, effect list and cache. A
// change to any of these is seen by the next call without rebuilding the choice, and a copied
// choice still looks at the same unit and cache. Only what lies in the choice itself, such as the
// memos, the flags and the skill pointer, differs between copies.
class DirectionFiltersTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
    Start();
    unit_ = Place({0, 0}, 0x100, 1, 152);
    // Fixed states make each draw repeatable. The two generators start from different values, so a
    // draw from the wrong one shows up.
    unit_->get_ai()->spare_rng.set_state(0x9e3779b97f4a7c15ull);
    unit_->get_ai()->skill_rng.set_state(0x2545f4914f6cdd1dull);
    // Assigning in place keeps the address that effects_ already holds valid.
    effect_ = rules_test::Effect(kSkill | 0x800000, 63, 0xFF, 0, 0x10);
    choice_.unit = unit_.get();
    choice_.skill = &skill_;
    choice_.usefulness = {true, unit_.get(), &effects_, &cache_};
  }
  void TearDown() override {
    // A range table installed by a test would otherwise still be there for later tests.
    logic::drop_range_table();
    if (current_system() != nullptr) current_system()->units.clear();
    rules_test::RulesTest::TearDown();
  }
  // The unit a draw of `hits.size()` on a copy of the unit's spare generator takes.
  std::shared_ptr<unit::unit_t> Drawn(const npc::unit_list_t& hits) {
    // Working on a copy leaves the stored state alone, so this must be called before the code
    // under test, which advances the real generator. The list must not be empty because of the
    // modulo. With a drawn value of 7 and two hits, 7 % 2 = 1 takes the second.
    logic::generator_t copy = unit_->get_ai()->spare_rng;
    return hits[copy.next() % hits.size()];
  }
  // Plants the status 2, neutral, in the cache, so the effect is not evaluated for this unit. It
  // counts only where effect_ itself is among the effects asked.
  void Useless(const std::shared_ptr<battle_test::TestUnit>& unit) { cache_[&effect_][unit.get()] = 2; }

  std::shared_ptr<battle_test::TestUnit> unit_;
  velkor::info::skillinf_t skill_ = rules_test::Effect(kSkill, 0);
  velkor::info::skillinf_t effect_;
  npc::effect_records_t effects_{&effect_};
  npc::evaluation_cache_t cache_;
  npc::target_choice_t choice_;
};

TEST_F(DirectionFiltersTest, UsefulnessTakesTheFirstVerdictOrElseTheUnitsLife) {
  auto useful = Place({1, 0}, 0x01);
  auto neutral = Place({2, 0}, 0x01);
  auto stranger = Place({3, 0}, 0x01);
  const auto second = rules_test::Effect(kSkill | 0x800000, 63, 0x11, 0, 0x10);  // bosses only
  // The null entry is passed over, and the bosses-only effect gives no verdict on a unit of type
  // 0x01, so effect_ decides: the first unit is useful, and the second has the planted neutral
  // status.
  effects_ = {nullptr, &second, &effect_};
  Useless(neutral);
  EXPECT_TRUE(npc::useful_on(choice_.usefulness, useful));
  EXPECT_FALSE(npc::useful_on(choice_.usefulness, neutral)) << "a neutral verdict";
  EXPECT_FALSE(npc::useful_on(choice_.usefulness, nullptr));
  // With the bosses-only effect alone there is no verdict, so the answer rests on the unit being
  // alive.
  effects_ = {&second};
  EXPECT_TRUE(npc::useful_on(choice_.usefulness, stranger)) << "no verdict at all";
  choice_.usefulness.enabled = false;
  EXPECT_TRUE(npc::useful_on(choice_.usefulness, neutral));
  effects_ = {&effect_};
  EXPECT_FALSE(npc::some_effect_useful_on(choice_.usefulness, neutral)) << "asked whatever the switch";
  EXPECT_TRUE(npc::some_effect_useful_on(choice_.usefulness, useful));
}

// The results a filter keeps, in order, which it moves to the front of the list; without a
// preference it must leave the list as it was.
npc::direction_results_t Kept(std::size_t (*filter)(npc::target_choice_t&, npc::direction_results_t&),
                              npc::target_choice_t& choice, const npc::direction_results_t& results) {
  // The filter reorders its argument, so it gets a copy and the caller can reuse the same results
  // for another filter.
  npc::direction_results_t narrowed = results;
  const std::size_t kept = filter(choice, narrowed);
  if (kept == 0) {
    std::vector<std::int32_t> before, after;
    for (const auto& result : results) before.push_back(result.dir);
    for (const auto& result : narrowed) after.push_back(result.dir);
    EXPECT_EQ(after, before) << "no preference, yet the results moved";
    return {};
  }
  EXPECT_LE(kept, results.size());
  // Only the first `kept` entries are the filter's answer; cutting the rest lets the callers check
  // size and order directly.
  narrowed.resize(kept);
  return narrowed;
}

TEST_F(DirectionFiltersTest, ThePlayerBossAndTargetFiltersKeepTheirUnitsDirections) {
  auto enemy = Place({1, 0}, 0x100);
  auto boss = Place({2, 0}, 0x300);
  auto excluded_boss = Place({3, 0}, 0x300);
  const npc::direction_results_t results{{1, 0, {enemy}}, {2, 0, {enemy, boss}}, {3, 0, {excluded_boss}}};
  choice_.excluded = {excluded_boss.get()};
  // A leftover entry for direction 7 shows that a filter clears the main targets even when it
  // finds no preference.
  choice_.main_targets[7] = enemy;
  EXPECT_TRUE(Kept(npc::prefer_player_hits, choice_, results).empty()) << "no player";
  EXPECT_TRUE(choice_.main_targets.empty());

  // Direction 1 hits no boss and the boss of direction 3 is excluded, which leaves direction 2.
  auto kept = Kept(npc::prefer_boss_hits, choice_, results);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].dir, 2);
  EXPECT_EQ(choice_.main_targets[2].lock(), boss);

  auto player = AddPlayer(kPlayerRace, {4, 0}, 30.0);
  // Direction 5 appears twice. All three results are kept, but the main targets are stored by
  // direction, so they hold just two entries, 5 and 6.
  const npc::direction_results_t with_player{{5, 0, {enemy, player}}, {6, 0, {player}}, {5, 0, {player}}};
  kept = Kept(npc::prefer_player_hits, choice_, with_player);
  EXPECT_EQ(kept.size(), 3u);
  EXPECT_EQ(choice_.main_targets.size(), 2u);
  EXPECT_EQ(choice_.main_targets[5].lock(), player);
  cache_[&effect_][player.get()] = 2;
  EXPECT_TRUE(Kept(npc::prefer_player_hits, choice_, with_player).empty()) << "the player is not worth it";

  // The unit holding this one first, then the one this one holds.
  auto holder = Place({1, 1}, 0x02);
  auto held = Place({2, 1}, 0x02);
  // The first argument is the one that holds: holder holds the unit, and the unit holds held.
  unit::begin_hug(*holder, *unit_);
  unit::begin_hug(*unit_, *held);
  // Both directions hit the held partner, but only direction 3 hits the holder. While the holder
  // qualifies, direction 1 is dropped; once the holder is excluded, both directions count through
  // the partner.
  const npc::direction_results_t hugs{{1, 0, {held}}, {3, 0, {holder, held}}};
  kept = Kept(npc::prefer_target_hits, choice_, hugs);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].dir, 3);
  EXPECT_EQ(choice_.main_targets[3].lock(), holder);
  choice_.excluded = {holder.get()};
  kept = Kept(npc::prefer_target_hits, choice_, hugs);
  EXPECT_EQ(kept.size(), 2u) << "the partner when the holder gives nothing";
  EXPECT_EQ(choice_.main_targets[1].lock(), held);
}

TEST_F(DirectionFiltersTest, TheNearestAllyFilterGroupsTheAlliesAtTheFirstOnesDistance) {
  auto first = Place({2, 0}, 0x02);
  auto nearer = Place({1, 0}, 0x02);
  auto same = Place({0, 2}, 0x02);
  // Seen from the unit at (0, 0), the first ally is 2 cells away, the second 1 and the third 2.
  // The first listed ally sets the distance to 2, so the draw is between the first and the third,
  // and the truly nearest one is left out.
  const npc::direction_results_t results{{4, 0, {first, nearer, same}}};
  EXPECT_TRUE(Kept(npc::prefer_nearest_ally_hits, choice_, results).empty()) << "no living companion in order";

  auto living = Companion({5, 3}, 0);
  const npc::unit_list_t group{first, same};
  // The expected unit is worked out before the filter runs, because the filter advances the spare
  // generator.
  const std::shared_ptr<unit::unit_t> expected = Drawn(group);
  const auto kept = Kept(npc::prefer_nearest_ally_hits, choice_, results);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(choice_.main_targets[4].lock(), expected);
  EXPECT_NE(choice_.main_targets[4].lock(), nearer) << "the first ally sets the distance";
}

TEST_F(DirectionFiltersTest, TheEnemyAndUsefulFiltersAskTheEffectsEvenWithEvaluationOff) {
  auto enemy = Place({1, 0}, 0x100);
  auto useless_enemy = Place({2, 0}, 0x100);
  auto companion = Place({3, 0}, 0x02);
  Useless(useless_enemy);
  choice_.usefulness.enabled = false;
  // The enemy filter drops direction 1 for its neutral verdict and keeps 2, 3 and 4, the last two
  // thanks to the unit itself. The useful filter does not count the unit itself, so direction 4,
  // which hits nobody else, falls away and 2 and 3 remain.
  const npc::direction_results_t results{
      {1, 0, {useless_enemy}}, {2, 0, {companion, enemy}}, {3, 0, {unit_, companion}}, {4, 0, {unit_}}};
  auto kept = Kept(npc::prefer_enemy_hits, choice_, results);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].dir, 2);
  EXPECT_EQ(choice_.main_targets[2].lock(), enemy);
  EXPECT_EQ(choice_.main_targets[3].lock(), unit_) << "the unit itself is on the enemy side";

  kept = Kept(npc::prefer_useful_hits, choice_, results);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].dir, 3);
  EXPECT_EQ(choice_.main_targets[3].lock(), companion) << "never the unit itself";
  EXPECT_EQ(choice_.main_targets.count(4), 0u);
}

TEST_F(DirectionFiltersTest, TheNearestRuleNeverChoosesTheUnitItselfTheDrawMay) {
  auto next_to = Place({1, 0}, 0x01);
  auto beyond = Place({3, 0}, 0x01);
  auto twin = Place({1, 0}, 0x01);
  unit_->type = 0x102;  // a companion's role, the enemy side kept
  // next_to and twin are both at distance 1, ahead of beyond at 3; of equals the earlier in the
  // list wins.
  EXPECT_EQ(npc::pick_main_target_near(choice_, {beyond, next_to, twin}, true), next_to);
  const logic::generator_t before = unit_->get_ai()->spare_rng;
  // The unit stands at distance 0 from itself and would be the nearest. Rather than choosing it by
  // distance or moving on to beyond, the pick becomes a draw over the whole list, which may still
  // return the unit.
  const npc::unit_list_t with_self{unit_, beyond};
  const std::shared_ptr<unit::unit_t> drawn = Drawn(with_self);
  EXPECT_EQ(npc::pick_main_target_near(choice_, with_self, true), drawn);
  EXPECT_NE(unit_->get_ai()->spare_rng.state(), before.state()) << "one step of the spare generator";
  // Replaying a single next() from the saved state proves that the pick took exactly one step.
  logic::generator_t once = before;
  once.next();
  EXPECT_EQ(unit_->get_ai()->spare_rng.state(), once.state());

  // With the plain enemy type and no range set on the skill, the true flag alone does not bring in
  // the nearest rule, so the pick is a draw.
  unit_->type = 0x100;
  const npc::unit_list_t pair{beyond, next_to};
  const std::shared_ptr<unit::unit_t> expected = Drawn(pair);
  EXPECT_EQ(npc::pick_main_target_near(choice_, pair, true), expected) << "neither role nor range";
  EXPECT_EQ(npc::pick_main_target_near(choice_, {}, true), nullptr);
}

TEST_F(DirectionFiltersTest, TheRangeCheckIsMemoisedPerCall) {
  skill_.attack_id = kRange;
  battle_test::RangeWriter().entry(kRange, 1, logic::kRangeUnitPick, {{0, -1}}).install();
  EXPECT_TRUE(npc::main_target_check(choice_));
  // The same range is installed again without the unit-pick flag. The check still says yes,
  // because its first answer is remembered in choice_.
  battle_test::RangeWriter().entry(kRange, 1, 0, {{0, -1}}).install();
  EXPECT_TRUE(npc::main_target_check(choice_)) << "kept for the call";
  npc::target_choice_t fresh = choice_;
  // The copy carries the remembered answer along, so it has to be reset before the new table is
  // read.
  fresh.main_target_memo = npc::kMemoUnknown;
  EXPECT_FALSE(npc::main_target_check(fresh));

  auto a = Place({3, 0}, 0x01);
  auto b = Place({1, 0}, 0x01);
  // With the plain enemy type the role gives no reason for the nearest rule, so the result below
  // comes from the range alone.
  choice_.unit->type = 0x100;
  EXPECT_EQ(npc::pick_main_target_near(choice_, {a, b}, true), b) << "a range aimed at one unit";
  // Both choices point at the same unit and so share its generator; the draw must be predicted
  // after the pick above and before the one below.
  const std::shared_ptr<unit::unit_t> drawn = Drawn({a, b});
  EXPECT_EQ(npc::pick_main_target_near(fresh, {a, b}, false), drawn) << "the flag clear";
}

TEST_F(DirectionFiltersTest, KinAreSparedOnlyWhenTheSkillsConditionSaysSo) {
  Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kCharm, 0x80)});
  // The sparing is found by way of the tables: the skill's effect of kind 4 names a condition in
  // its first parameter, and that condition carries the 0x80 bit.
  auto charm = rules_test::Effect(kSkill | 0x800000, 4);
  charm.params[0] = kCharm;
  Write<velkor::info::skillinf_t>("btSkill", {charm});
  auto kin = Place({1, 0}, 0x100, 1, 352);  // 352 - 200 = 152: the unit's species
  auto stranger = Place({2, 0}, 0x100, 1, 162);
  const npc::unit_list_t hits{kin, stranger};

  const logic::generator_t before = unit_->get_ai()->spare_rng;
  // The kin is removed from the hits, so the stranger is the only one left, and the answer of the
  // species test is stored in the choice. Drawing among one gives index 0 whatever the number, yet
  // the generator still moves.
  EXPECT_EQ(npc::pick_main_target(choice_, hits), stranger);
  EXPECT_EQ(choice_.species_memo, npc::kMemoYes);
  EXPECT_NE(unit_->get_ai()->spare_rng.state(), before.state()) << "one left is still drawn for";

  struct Case {
    const char* name;
    bool random_dir;
    bool blind;
    std::int32_t memo;
  } cases[] = {{"random direction", true, false, npc::kMemoYes},
               {"blind", false, true, npc::kMemoYes},
               {"the test says no", false, false, npc::kMemoNo}};
  // Each case turns the sparing off in its own way, so both hits stay in the draw. The first two
  // keep the memo at yes, which shows that a random direction or blindness overrides it; the third
  // depends on the memo alone.
  for (const Case& c : cases) {
    choice_.random_dir = c.random_dir;
    choice_.blind = c.blind;
    choice_.species_memo = c.memo;
    const std::shared_ptr<unit::unit_t> expected = Drawn(hits);
    EXPECT_EQ(npc::pick_main_target(choice_, hits), expected) << c.name;
  }
  EXPECT_EQ(npc::pick_main_target(choice_, {kin}), kin) << "a single hit without a draw";
  EXPECT_EQ(npc::pick_main_target(choice_, {}), nullptr);
}

TEST_F(DirectionFiltersTest, TheSpeciesTestLooksForASparingConditionOfTheSkill) {
  // 0x7F sets all the other bits of the byte, so only the 0x80 bit can make the difference between
  // the two conditions.
  Write<velkor::info::conditioninf_t>(
      "btCondition", {rules_test::Condition(kCharm, 0x80), rules_test::Condition(kCharm + 1, 0x7F)});
  auto sparing = rules_test::Effect(kFirst | 0x800000, 4);
  sparing.params[0] = kCharm;
  auto plain = rules_test::Effect(kSecond | 0x800000, 4);
  plain.params[0] = kCharm + 1;
  // This effect names the sparing condition too, but its kind is 5 instead of 4, so it must not
  // count.
  auto other_kind = rules_test::Effect(kSkill | 0x800000, 5);
  other_kind.params[0] = kCharm;
  Write<velkor::info::skillinf_t>("btSkill", {other_kind, sparing, plain});
  struct Case {
    std::int32_t skill;
    bool spared;
  } cases[] = {{kFirst, true}, {kSecond, false}, {kSkill, false}};
  for (const Case& c : cases) {
    const auto skill = rules_test::Effect(c.skill, 0);
    // A new copy for each case starts with the memo choice_ had, so no answer carries over from
    // the skill before.
    npc::target_choice_t choice = choice_;
    choice.skill = &skill;
    EXPECT_EQ(npc::species_test(choice), c.spared) << c.skill;
  }
}

TEST_F(DirectionFiltersTest, AChainFollowsTheFirstChainEffectAndDrawsBetweenTwo) {
  const auto first = rules_test::Effect(kFirst, 0);
  const auto second = rules_test::Effect(kSecond, 0);
  const std::int32_t missing = 0x10000f3f;
  struct Case {
    const char* name;
    std::int32_t skill;
    std::vector<velkor::info::skillinf_t> effects;
    const velkor::info::skillinf_t* expected;  // null: none; &second: drawn
  } cases[] = {
      {"no chain", kSkill, {rules_test::Effect(kSkill | 0x800000, 63)}, nullptr},
      {"itself", kSkill, {Chain(kSkill, kSkill, kSecond)}, nullptr},
      {"one skill", kSkill, {Chain(kSkill, kFirst, 0)}, &first},
      {"a missing second", kSkill, {Chain(kSkill, kFirst, missing)}, &first},
      {"a missing first", kSkill, {Chain(kSkill, missing, kSecond)}, &second},
      {"only the first chain counts", kSkill, {Chain(kSkill, kFirst, 0), Chain(kSkill, kSecond, 0)}, &first},
  };
  // The table is rewritten for each case with both followers present, so only the chain records
  // differ. A chain whose first parameter is the skill itself gives nothing even though its second
  // is valid, while a first follower that is not in the table gives way to the second.
  for (const Case& c : cases) {
    std::vector<velkor::info::skillinf_t> records{first, second};
    records.insert(records.end(), c.effects.begin(), c.effects.end());
    Write<velkor::info::skillinf_t>("btSkill", records);
    const logic::generator_t before = unit_->get_ai()->skill_rng;
    const velkor::info::skillinf_t* chained =
        npc::next_chained_skill(rules_test::Effect(c.skill, 0), *unit_);
    // Ids are compared, with 0 standing for null, so an expected "none" and a null result agree.
    EXPECT_EQ(chained == nullptr ? 0 : chained->id, c.expected == nullptr ? 0 : c.expected->id) << c.name;
    EXPECT_EQ(unit_->get_ai()->skill_rng.state(), before.state()) << "no draw: " << c.name;
  }

  Write<velkor::info::skillinf_t>("btSkill", {first, second, Chain(kSkill, kFirst, kSecond)});
  // The copy replays the stored generator's next test: success at 0.5 means the second follower,
  // failure the first. Equal states afterwards show that the lookup used up just as much of the
  // generator.
  for (int draw = 0; draw < 6; ++draw) {
    logic::generator_t copy = unit_->get_ai()->skill_rng;
    const std::int32_t expected = copy.test_probability(0.5) ? kSecond : kFirst;
    const velkor::info::skillinf_t* chained = npc::next_chained_skill(rules_test::Effect(kSkill, 0), *unit_);
    ASSERT_NE(chained, nullptr);
    EXPECT_EQ(chained->id, expected);
    EXPECT_EQ(unit_->get_ai()->skill_rng.state(), copy.state()) << "the stored generator draws";
  }
}

}  // namespace direction_filters_test
