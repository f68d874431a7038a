// How a computer unit weighs a skill's effects over its directions and against one unit, the
// ranking of candidate targets and the direction of an angle.
#include "battle/npc/effect_ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/execution/effect_evaluations.h"
#include "battle/stratum/grid.h"
#include "tests/battle/logic/rules_fixture.h"

namespace effect_ranking_test {

using namespace velkor::battle;

constexpr std::int32_t kSkill = 0x10000d31;
constexpr std::uint8_t kEveryone = 0xFF;
constexpr std::uint8_t kEvaluated = 0x10;  // byte 85 bit 4
constexpr std::uint8_t kIgnored = 0x20;    // byte 86 bit 5
constexpr std::int32_t kEnemy = 0x100;
constexpr std::int32_t kBoss = 0x300;

// Builds an effect that is open to everyone and carries the bit that lets it be weighed, so a test
// only has to choose the kind, or clear one thing to see the weighing stop.
velkor::info::skillinf_t Weighed(std::int32_t kind) {
  return rules_test::Effect(kSkill | 0x800000, kind, kEveryone, 0, kEvaluated);
}

TEST(EffectRankingAngles, AnglesAndVectorsGiveTheEightDirectionsClockwiseFromUp) {
  const float pi = 3.14159265f;
  struct Case {
    double dx;
    double dy;
    // The second coordinate grows downwards, so (0, -1) is up, direction 0. (2, -5) lies about
    // 21.8 degrees from up, just inside the 22.5 degree half-width of sector 0, and a zero vector
    // gives -1.
    std::int32_t dir;
  } vectors[] = {{0, -1, 0}, {1, -1, 1},  {1, 0, 2},  {1, 1, 3},      {0, 1, 4}, {-1, 1, 5},
                 {-1, 0, 6}, {-1, -1, 7}, {2, -5, 0}, {0.5, -0.5, 1}, {0, 0, -1}};
  for (const Case& c : vectors) EXPECT_EQ(npc::vector_direction(c.dx, c.dy), c.dir) << c.dx << "," << c.dy;

  struct AngleCase {
    float angle;
    // An angle is divided by pi / 4 and rounded: pi / 8 gives 0.5 and goes to 0, while 3 pi / 8
    // gives 1.5 and goes to 2. The result wraps at eight, so -pi / 2 gives -2, which is 6, and 2
    // pi gives 8, which is 0. NaN has no direction.
    std::int32_t dir;
  } angles[] = {{std::numeric_limits<float>::quiet_NaN(), -1},
                {0.0f, 0},
                {pi / 8.0f, 0},         // a tie rounds to the even sector
                {3.0f * pi / 8.0f, 2},  // and so does this one
                {-pi / 2.0f, 6},
                {2.0f * pi, 0},
                {-0.01f, 0}};
  for (const AngleCase& c : angles) {
    EXPECT_EQ(npc::angle_to_direction(c.angle), c.dir) << c.angle;
    EXPECT_EQ(npc::angle_to_direction(c.angle), angle_to_dir(c.angle)) << "one rule for both";
  }
  EXPECT_EQ(npc::direction_to_area({2.0f, 2.0f}, {2, 2, 3, 3}), -1) << "the centre itself has no direction";
  // The area starts two cells to the right of the point and on the same row, which is direction 2.
  EXPECT_EQ(npc::direction_to_area({2.0f, 2.0f}, {4, 2, 5, 3}), 2);
}

TEST(EffectRankingKinds, EveryKindWithAnAiCheckHasAnEvaluationAndNoOtherKind) {
  const std::set<std::int32_t> checked{2,  3,  4,  5,  7,  9,  16, 21, 22, 23, 29, 31, 32, 37,
                                       41, 45, 49, 52, 56, 59, 61, 62, 63, 65, 73, 77, 81, 82};
  // The sweep checks both ways: a listed kind without an evaluation fails, and so does an
  // evaluation for a kind that is not listed.
  for (std::int32_t kind = 0; kind <= 90; ++kind)
    EXPECT_EQ(logic::evaluation_for_kind(kind) != nullptr, checked.count(kind) == 1) << kind;
}

class EffectRankingTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Start();
    user_ = Place({0, 0}, kEnemy);
    // Weighing directions may turn the unit, so the tests read this value back to see that the
    // facing was restored. The single-target form also reports it as the direction of a
    // disqualifying hit.
    user_->dir = 5;
  }
  void TearDown() override {
    if (current_system() != nullptr) current_system()->units.clear();
    rules_test::RulesTest::TearDown();
  }

  std::shared_ptr<battle_test::TestUnit> user_;
  npc::evaluation_cache_t cache_;
};

TEST_F(EffectRankingTest, EffectsThatAreNotWeighedChangeNothing) {
  auto target = Place({1, 0}, 0x01);
  // Kind 63 would find the target useful, so the flag changed on each of the first two effects is
  // what stops them; the third has the right flags but a kind without an evaluation.
  auto ignored = Weighed(63);
  ignored.flags_86 = kIgnored;
  auto unmarked = Weighed(63);
  unmarked.flags_85 = 0;
  auto unchecked = Weighed(1);
  for (const velkor::info::skillinf_t* effect : {&ignored, &unmarked, &unchecked}) {
    npc::direction_results_t results{{2, 0, {target}}, {4, 0, {target}}};
    // The null entry in the effect list is skipped and does not turn the answer into true.
    EXPECT_FALSE(
        npc::evaluate_skill_effects(*user_, results, npc::effect_records_t{effect, nullptr}, cache_));
    EXPECT_EQ(results[0].useful_count, 0);
    EXPECT_EQ(results[1].useful_count, 0);
    npc::evaluation_entry_t entry{target, false};
    EXPECT_FALSE(npc::evaluate_effect_on_target(*user_, entry, *effect, cache_[effect], nullptr));
    EXPECT_FALSE(entry.useful);
  }
  EXPECT_EQ(user_->dir, 5);
}

TEST_F(EffectRankingTest, AUnitIsCheckedOnceWithTheEarlierValueOfItsFirstMeeting) {
  // Kind 65 answers from the earlier value: 2 before it makes the unit disqualifying.
  const auto usage = Weighed(65);
  auto neutral = Place({1, 0}, 0x02);
  auto twice = Place({2, 0}, 0x02);
  cache_[&usage][neutral.get()] = 2;
  // In direction 2 the second unit is met after the neutral one and gets status 1. In direction 6
  // it stands first and nothing would come before it, but the stored 1 is used again, so the
  // outcome depends on the order of first meeting.
  npc::direction_results_t results{{2, 0, {neutral, twice}}, {6, 0, {twice}}};
  EXPECT_TRUE(npc::evaluate_skill_effects(*user_, results, {&usage}, cache_));
  EXPECT_EQ(cache_[&usage][twice.get()], 1) << "met after a neutral unit";
  EXPECT_EQ(results[1].useful_count, 0) << "direction 6 reuses it although the unit comes first there";

  // A useful unit is counted in every direction that hits it.
  const auto always = Weighed(63);
  // The unit is evaluated once and counted twice, once per direction; the null hit adds neither a
  // count nor a cache entry.
  npc::direction_results_t again{{2, 0, {twice}}, {6, 0, {twice, nullptr}}};
  EXPECT_TRUE(npc::evaluate_skill_effects(*user_, again, {&always}, cache_));
  EXPECT_EQ(again[0].useful_count, 1);
  EXPECT_EQ(again[1].useful_count, 1);
  EXPECT_EQ(cache_[&always].size(), 1u);
  EXPECT_EQ(user_->dir, 5) << "the facing is put back";
}

TEST_F(EffectRankingTest, ADisqualifyingUnitZeroesItsDirectionWhateverOtherEffectsFound) {
  const auto always = Weighed(63);
  const auto blocking = Weighed(2);
  auto friendly = Place({1, 0}, 0x100);
  auto foe = Place({2, 0}, 0x01);
  // The statuses are planted, 1 for disqualifying and 0 for useful, so the test does not depend on
  // how kind 2 judges a unit.
  cache_[&blocking][friendly.get()] = 1;
  cache_[&blocking][foe.get()] = 0;
  // Direction 3 is listed twice, and only its first result hits the disqualifying unit. The second
  // hits just the foe and still ends at 0, because the disqualification belongs to the direction
  // and not to the single result.
  npc::direction_results_t results{{3, 0, {foe, friendly}}, {5, 0, {foe}}, {3, 0, {foe}}};
  EXPECT_TRUE(npc::evaluate_skill_effects(*user_, results, {&always, &blocking}, cache_));
  EXPECT_EQ(results[0].useful_count, 0);
  EXPECT_EQ(results[1].useful_count, 2) << "both effects are useful on the foe";
  EXPECT_EQ(results[2].useful_count, 0) << "every result of direction 3";
}

TEST_F(EffectRankingTest, ABossStealLooksAtThePlayerFirstAndKeepsTheHitOrder) {
  const auto steal = Weighed(37);
  auto enemy = Place({1, 0}, kEnemy);
  auto player = Place({2, 0}, 0x01);
  for (const std::int32_t type : {kBoss, kEnemy}) {
    user_->type = type;
    // Each user type needs its own cache, or the enemy's status from the boss pass would be used
    // again in the other.
    npc::evaluation_cache_t cache;
    // The player is planted as useful, so the enemy's status depends only on whether the player
    // was looked at before it.
    cache[&steal][player.get()] = 0;
    npc::direction_results_t results{{2, 0, {enemy, player}}};
    EXPECT_TRUE(npc::evaluate_skill_effects(*user_, results, {&steal}, cache));
    if (type == kBoss) {
      EXPECT_EQ(cache[&steal][enemy.get()], 2) << "checked after the useful player: refused, not listed";
      EXPECT_EQ(results[0].useful_count, 1);
    } else {
      EXPECT_EQ(cache[&steal][enemy.get()], 1) << "checked first";
      EXPECT_EQ(results[0].useful_count, 0) << "the direction is disqualified";
    }
    // Looking at the player first must not show in the results: the list keeps its order for
    // whoever reads it next.
    EXPECT_EQ(results[0].hit_units[0], enemy);
  }
}

TEST_F(EffectRankingTest, TheSingleTargetFormAnswersByStatus) {
  const auto always = Weighed(63);
  auto target = Place({1, 0}, 0x01);
  struct Case {
    const char* name;
    // The status is planted in the cache, so the call only translates it: 0 is useful, 1
    // disqualifying and 2 neutral, and all three answer true; 3 answers false.
    std::int32_t status;
    bool answer;
    bool useful;
    bool noted;
  } cases[] = {{"useful", 0, true, true, false},
               {"disqualifying", 1, true, false, true},
               {"neutral", 2, true, false, false},
               {"not a target", 3, false, false, false}};
  for (const Case& c : cases) {
    npc::unit_cache_t unit_cache{{target.get(), c.status}};
    std::set<std::int32_t> noted;
    npc::evaluation_entry_t entry{target, false};
    EXPECT_EQ(npc::evaluate_effect_on_target(*user_, entry, always, unit_cache, &noted), c.answer) << c.name;
    EXPECT_EQ(entry.useful, c.useful) << c.name;
    // Only the disqualifying status adds to the set, and what it adds is the user's facing, 5.
    EXPECT_EQ(noted, c.noted ? std::set<std::int32_t>{5} : std::set<std::int32_t>{}) << c.name;
    EXPECT_TRUE(npc::evaluate_effect_on_target(*user_, entry, always, unit_cache, nullptr) == c.answer)
        << "no set to fill: " << c.name;
  }
  npc::evaluation_entry_t none{nullptr, false};
  npc::unit_cache_t empty;
  EXPECT_FALSE(npc::evaluate_effect_on_target(*user_, none, always, empty, nullptr));
  EXPECT_TRUE(empty.empty()) << "a missing unit is never cached";
}

TEST_F(EffectRankingTest, TheBestTargetIsUsefulThenInTheDirectionThenNearest) {
  auto useless = Place({5, 0}, 0x01);
  auto far_in_line = Place({4, 0}, 0x01);
  auto near_in_line = Place({2, 0}, 0x01);
  auto near_aside = Place({1, 1}, 0x01);
  auto twin = Place({2, 0}, 0x01);
  auto at_point = Place({0, 0}, 0x01);
  const std::set<unit::unit_t*> useful{far_in_line.get(), near_in_line.get(), near_aside.get(), twin.get(),
                                       at_point.get()};
  // The ranking asks for useful units, measured from (0, 0) and preferred in direction 2, to the
  // right. The units at (4, 0) and (2, 0) lie in that direction, while (1, 1) is diagonal,
  // direction 3, and loses to them although it is nearer.
  npc::target_ranking_t ranking{
      [&useful](const std::shared_ptr<unit::unit_t>& unit) { return useful.count(unit.get()) == 1; },
      {0.0f, 0.0f},
      2,
      {0, 0, 1, 1}};
  struct Case {
    const char* name;
    npc::unit_list_t entries;
    // The unit at (0, 0) has no offset and so direction -1, which never equals 2; it loses to (2,
    // 0) in spite of being nearest.
    std::shared_ptr<battle_test::TestUnit> best;
  } cases[] = {
      {"useful before useless", {useless, near_aside}, near_aside},
      {"in the direction before aside", {near_aside, far_in_line}, far_in_line},
      {"then the nearer", {useless, far_in_line, near_in_line}, near_in_line},
      {"equals: the first", {near_in_line, twin}, near_in_line},
      {"no direction never matches", {at_point, near_in_line}, near_in_line},
  };
  for (const Case& c : cases) {
    // The result is an iterator into the given range, so it is compared with end() before it is
    // read; an empty range returns its end.
    const auto best = npc::pick_best_target(c.entries.begin(), c.entries.end(), ranking);
    ASSERT_NE(best, c.entries.end()) << c.name;
    EXPECT_EQ(*best, c.best) << c.name;
  }
  const npc::unit_list_t none;
  EXPECT_EQ(npc::pick_best_target(none.begin(), none.end(), ranking), none.end());
}

}  // namespace effect_ranking_test
