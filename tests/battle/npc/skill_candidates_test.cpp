// The candidate list of an NPC's skill choice: the replacements and skill sets it gains, the
// filters by mode, sight of the call, memory and rate, and the orders it is put in.
#include "battle/npc/skill_candidates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "battle/core/system.h"
#include "battle/unit/controllers.h"
#include "tests/battle/npc/skill_choice_fixture.h"

namespace skill_candidates_test {

using namespace skill_choice_test;
using Ids = std::vector<std::int32_t>;

constexpr std::int32_t kA = 0x10000a01;
constexpr std::int32_t kB = 0x10000a02;
constexpr std::int32_t kC = 0x10000a03;
constexpr std::int32_t kD = 0x10000a04;
constexpr std::int32_t kE = 0x10000a05;
constexpr std::int32_t kSet = 0x10000a40;
constexpr std::int32_t kSet2 = 0x10000a41;

// Generator states whose high word gives each order mode (bits 0..1).
constexpr std::uint64_t kKeepOrder = 0x1234567887654321ull;
// The high word 0x1234567a ends in binary 10; kShuffle's 0x12345679 ends in 01 and kKeepOrder's
// 0x12345678 in 00. The seeds differ in these two bits alone.
constexpr std::uint64_t kReverse = 0x1234567a87654321ull;
constexpr std::uint64_t kShuffle = 0x1234567987654321ull;

class SkillCandidatesTest : public SkillChoiceTest {
 protected:
  // The unit's information record, for its flag bytes.
  std::uint8_t& InfoByte(std::size_t offset) {
    // Takes the last element of infos_, so it must be called right after the Npc whose record is
    // meant, before another unit is placed.
    return reinterpret_cast<std::uint8_t*>(&infos_.back())[offset];
  }
};

// Effect kind 40 marks a skill set: params name its skills, and the factor at the same index
// scales the set's rate. The entries 0 and kAbsent are skipped along with their factors 7 and 3.
// Opening kSet removes it and appends kA and kB behind kSet2.
TEST_F(SkillCandidatesTest, TheFirstSkillSetBecomesItsSkillsAtTheEndWithTheirFactors) {
  skillinf_t set = Skill(kSet, kAiUsable, 40);
  set.params[0] = kA;
  set.params[1] = 0;
  set.params[2] = kB;
  set.params[3] = kAbsent;
  set.factors[0] = 0.5f;
  set.factors[1] = 7.0f;
  set.factors[2] = std::numeric_limits<float>::quiet_NaN();
  set.factors[3] = 3.0f;
  skillinf_t second = Skill(kSet2, kAiUsable, 40);
  second.params[0] = kC;
  second.factors[0] = 2.0f;
  Tables(
      {Skill(kA, kAiUsable), Skill(kB, kAiUsable), Skill(kC, kAiUsable), Skill(kD, kAiUsable), set, second},
      {{kD, 0, 100, 50.0f}, {kSet, 0, 100, 40.0f}, {kSet2, 0, 100, 30.0f}});
  auto enemy = Npc({1, 1}, 0x100, false, kKeepOrder);
  InfoByte(0x45) |= 0x80;
  EXPECT_EQ(Candidates(*enemy), (Ids{kD, kSet2, kA, kB}));
  EXPECT_EQ(last_rates, (std::vector<float>{50.0f, 30.0f, 20.0f, 40.0f}))
      << "A at 40 x 0.5, B keeps 40 for a NaN factor; the second set stays as it is";

  InfoByte(0x45) &= static_cast<std::uint8_t>(~0x80);
  EXPECT_EQ(Candidates(*enemy), (Ids{kD, kSet, kSet2})) << "without byte 0x45 bit 7 no set opens";
}

// Kind 123 takes out the skill in p2 and appends the one in p3 with rate r1. The selector is the
// whole part of r2 plus 0.1: 1.95 gives 2.05 and selector 2. A negative sum must be refused before
// it is cut, since -0.1 would become selector 0.
TEST_F(SkillCandidatesTest, AReplacementAppliesByItsSelector) {
  struct case_t {
    float r2;
    bool replaced;
  } cases[] = {
      {1.95f, true},   // 2.05: selector 2, a living unit of the named record exists (the unit itself)
      {3.95f, false},  // 4.05: no such selector
      {2.95f, false},  // selector 3: no living unit of the record
      {-0.05f, true},  // 0.05: selector 0, always
      {-0.2f, false},  // below 0
      {std::numeric_limits<float>::quiet_NaN(), false},
  };
  std::vector<passiveinf_t> passives;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    passives.push_back(PassiveRecord(123, kRace, kA, kC, 0x00070003, 60.0f, cases[i].r2));
    // Each case has its own owner id, so an enemy carries just the record of its case.
    passives.back().owner_id = kPassiveOwner + 1 + static_cast<std::int32_t>(i);
  }
  Tables({Skill(kA, kAiUsable), Skill(kB, kAiUsable), Skill(kC, kAiUsable)},
         {{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}}, passives);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].r2);
    auto enemy = Npc({1 + static_cast<std::int32_t>(i % 4), static_cast<std::int32_t>(i / 4)}, 0x100, false,
                     kKeepOrder);
    enemy->AddPassivesOf(kPassiveOwner + 1 + static_cast<std::int32_t>(i));
    EXPECT_EQ(Candidates(*enemy), cases[i].replaced ? (Ids{kB, kC}) : (Ids{kA, kB}));
    if (cases[i].replaced) {
      EXPECT_EQ(last_rates.back(), 60.0f) << "the rate is r1";
    }
  }
}

// The first record has a p2 but no p3, so A leaves and nothing joins; the second has p2 = 0, so C
// joins and nothing leaves. With r2 = 0 the selector is 0, which needs no unit record in p1.
TEST_F(SkillCandidatesTest, AReplacementWithoutTargetOnlyRemovesAndOneWithoutSourceOnlyAdds) {
  Tables({Skill(kA, kAiUsable), Skill(kB, kAiUsable), Skill(kC, kAiUsable)},
         {{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}},
         {PassiveRecord(123, 0, kA, kAbsent, 0, 10.0f, 0.0f), PassiveRecord(123, 0, 0, kC, 0, 10.0f, 0.0f)});
  auto enemy = Npc({1, 1}, 0x100, true, kKeepOrder);
  EXPECT_EQ(Candidates(*enemy), (Ids{kB, kC}));
}

// With a minimum of 3 or 4, rate 0 removes a skill unless it is a standard attack: kA goes, kD
// stays. The last used skill is then dropped if enough candidates remain. The count comes after
// the rate filter: B, C and D are three, which meets 3 but not 4. Counted earlier, the four
// entries would meet 4 too and kB would be lost.
TEST_F(SkillCandidatesTest, RateMinimumAndMemoryDependOnTheCallersMinimum) {
  Tables({Skill(kA, kAiUsable), Skill(kB, kAiUsable), Skill(kC, kAiUsable), Skill(kD, kAiUsable | kStandard)},
         {{kA, 0, 100, 0.0f}, {kB, 0, 100, 50.0f}, {kC, 0, 100, 50.0f}, {kD, 0, 100, 0.0f}});
  auto enemy = Npc({1, 1}, 0x100, false, kKeepOrder);
  EXPECT_EQ(Candidates(*enemy, nullptr, 0, 2), (Ids{kA, kB, kC, kD})) << "minimum 2 keeps rate 0";
  EXPECT_EQ(Candidates(*enemy, nullptr, 0, 3), (Ids{kB, kC, kD}))
      << "minimum 3 keeps rate 0 of a standard attack";

  enemy->get_ai()->last_skill = kB;
  EXPECT_EQ(Candidates(*enemy, nullptr, 0, 3), (Ids{kC, kD})) << "three left: the last skill goes";
  EXPECT_EQ(enemy->get_ai()->last_skill, kB) << "no passive 93: the memory is kept";
  EXPECT_EQ(Candidates(*enemy, nullptr, 0, 4), (Ids{kB, kC, kD})) << "fewer than the minimum left: it stays";
}

// Mode 1 drops a skill with byte 77 bit 7, mode 2 one with bit 6. So kC with 0xC0 falls out of
// both, and kD with neither bit stays in both.
TEST_F(SkillCandidatesTest, ModeFiltersKeepRecordlessCandidates) {
  skillinf_t one = Skill(kA, kAiUsable);
  SetByte(one, 77, 0x40);
  skillinf_t two = Skill(kB, kAiUsable);
  SetByte(two, 77, 0x80);
  skillinf_t both = Skill(kC, kAiUsable);
  SetByte(both, 77, 0xC0);
  Tables({one, two, both, Skill(kD, kAiUsable)}, {{kA, 0, 100, 50.0f},
                                                  {kB, 0, 100, 50.0f},
                                                  {kC, 0, 100, 50.0f},
                                                  {kD, 0, 100, 50.0f},
                                                  {kE, 0, 100, 50.0f}});
  auto enemy = Npc({1, 1}, 0x100, false, kKeepOrder);
  // kE has no record: it survives the mode filter, then the minimum rate keeps it too.
  struct case_t {
    std::int32_t mode;
    Ids ids;
  } cases[] = {{0, {kA, kB, kC, kD, kE}}, {1, {kA, kD, kE}}, {2, {kB, kD, kE}}};
  for (const case_t& c : cases) EXPECT_EQ(Candidates(*enemy, nullptr, c.mode), c.ids) << c.mode;
}

// A call is fixed when the unit is blind or a direction is given. It keeps the standard attack and
// the skill with byte 80 bit 6; kA has neither mark and is dropped.
TEST_F(SkillCandidatesTest, AFixedCallKeepsAttackLikeSkillsAndDrawsNoDirections) {
  skillinf_t substitute = Skill(kB, kAiUsable);
  SetByte(substitute, 80, 0x40);
  Tables({Skill(kA, kAiUsable), substitute, Skill(kC, kAiUsable | kStandard)},
         {{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}, {kC, 0, 100, 50.0f}});
  auto enemy = Npc({1, 1}, 0x100, false, kReverse);
  EXPECT_EQ(Candidates(*enemy, nullptr, 0, 3, -1, true), (Ids{kC, kB})) << "blind, reversed";
  EXPECT_TRUE(last_dirs.empty());
  EXPECT_EQ(Candidates(*enemy, nullptr, 0, 3, 5, false), (Ids{kC, kB})) << "a given direction";
  EXPECT_EQ(Candidates(*enemy), (Ids{kC, kB, kA}));
  EXPECT_EQ(last_dirs.size(), 8u) << "a call that is not fixed tries all eight directions";
}

TEST_F(SkillCandidatesTest, OrderModesKeepReverseOrShuffle) {
  Tables({Skill(kA, kAiUsable), Skill(kB, kAiUsable), Skill(kC, kAiUsable), Skill(kD, kAiUsable)},
         {{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}, {kC, 0, 100, 50.0f}, {kD, 0, 100, 50.0f}});
  auto keep = Npc({1, 1}, 0x100, false, kKeepOrder);
  EXPECT_EQ(Candidates(*keep), (Ids{kA, kB, kC, kD}));
  auto reverse = Npc({2, 1}, 0x100, false, kReverse);
  EXPECT_EQ(Candidates(*reverse), (Ids{kD, kC, kB, kA}));

  // The shuffle swaps element i with an index drawn below i + 1 from the skill generator copy.
  auto shuffle = Npc({3, 1}, 0x100, false, kShuffle);
  Ids expected{kA, kB, kC, kD};
  // Starts at the seed itself, not one step on: reading the order mode uses up no draw before the
  // shuffle.
  velkor::Xorshift::xorshift_t<64> copy(kShuffle);
  for (std::uint32_t i = 1; i < 4; ++i) {
    std::uint32_t x;
    // Draws again when x falls in the incomplete last block of i + 1 values, which would favour
    // low indices. For i = 2 the bound is 0xFFFFFFFF / 3 = 1431655765, so the single value
    // 0xFFFFFFFF is refused. For i = 1 and i = 3 the 32-bit range divides evenly and nothing is
    // refused.
    do {
      x = copy.next();
    } while (x / (i + 1) >= 0xFFFFFFFFu / (i + 1) && 0xFFFFFFFFu % (i + 1) != i);
    std::swap(expected[i], expected[x % (i + 1)]);
  }
  EXPECT_EQ(Candidates(*shuffle), expected);
}

TEST_F(SkillCandidatesTest, PriorityPassesOrderAsWritten) {
  skillinf_t substitute = Skill(kB, kAiUsable);
  SetByte(substitute, 80, 0x40);
  Tables({Skill(kA, kAiUsable | kStandard), substitute, Skill(kC, kAiUsable), Skill(kD, kAiUsable),
          Skill(kE, kAiUsable)},
         {{kA, 0, 100, 50.0f},
          {kB, 0, 100, 100.0f},
          {kC, 0, 100, 100.0f},
          {kD, 0, 100, 50.0f},
          {kE, 0, 100, 100.0f}},
         {PassiveRecord(93, 0, 0, 0, 0)});
  auto swapped = Npc({1, 1}, 0x100, false, kKeepOrder);
  // Set before the other two units are placed, so that it marks this one. The seed keeps the table
  // order A to E, so a changed position comes from the priority pass.
  InfoByte(0x4a) |= 0x10;
  EXPECT_EQ(Candidates(*swapped), (Ids{kB, kA, kC, kD, kE}))
      << "the substitute changes place with the attack";

  auto plain = Npc({2, 1}, 0x100, true, kKeepOrder);
  EXPECT_EQ(Candidates(*plain), (Ids{kB, kC, kD, kE, kA})) << "passive 93 puts standard attacks last";

  // A boss's two-cursor pass: A(50, standard) and D(50) go back, the rest is not kept in order.
  auto boss = Npc({3, 1}, 0x300, false, kKeepOrder);
  // The front cursor stops at A and the back one at E; exchanging them gives E, B, C, D, A. The
  // front one then passes B and C and stops at D, with no rate-100 skill left behind it to
  // exchange.
  EXPECT_EQ(Candidates(*boss), (Ids{kE, kB, kC, kD, kA}));
}

// Passive 98 names a skill in p1 and its chance in r1. kC is not among the candidates, so its
// record is passed over despite the chance of 1.0, and kB's is taken.
TEST_F(SkillCandidatesTest, OpeningSkillIsForcedOnlyWhenItsRollSucceeds) {
  Tables({Skill(kA, kAiUsable), Skill(kB, kAiUsable)}, {{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}},
         {PassiveRecord(98, kC, 0, 0, 0, 1.0f), PassiveRecord(98, kB, 0, 0, 0, 1.0f)});
  auto enemy = Npc({1, 1}, 0x100, true, kKeepOrder);
  const std::uint64_t search = enemy->get_ai()->search_rng.state();
  Candidates(*enemy);
  EXPECT_EQ(last_forced, kB) << "the first record naming a listed skill";
  EXPECT_EQ(enemy->get_ai()->search_rng.state(), search) << "rolled on a copy";
  velkor::battle::current_system()->turn.turn_count = 2;
  Candidates(*enemy);
  EXPECT_EQ(last_forced, 0) << "only on world turns 0 and 1";
}

TEST_F(SkillCandidatesTest, OpeningSkillWithChanceZeroIsNeverForced) {
  Tables({Skill(kA, kAiUsable)}, {{kA, 0, 100, 50.0f}}, {PassiveRecord(98, kA, 0, 0, 0, 0.0f)});
  auto enemy = Npc({1, 1}, 0x100, true, kKeepOrder);
  Candidates(*enemy);
  EXPECT_EQ(last_forced, 0);
}

// Passive 141 names the once-only skill in p1. The first build turns tracking on but removes
// nothing until the skill is in used_once_skills. The test inserts it by hand, because Candidates
// executes no skill.
TEST_F(SkillCandidatesTest, ABossLosesItsOnceOnlySkillsOnceUsed) {
  Tables({Skill(kA, kAiUsable), Skill(kB, kAiUsable)}, {{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}},
         {PassiveRecord(141, kA)});
  auto boss = Npc({1, 1}, 0x300, true, kKeepOrder);
  EXPECT_EQ(Candidates(*boss), (Ids{kA, kB}));
  EXPECT_TRUE(boss->get_ai()->once_only_tracked);
  boss->get_ai()->used_once_skills.insert(kA);
  EXPECT_EQ(Candidates(*boss), (Ids{kB}));
  auto common = Npc({2, 1}, 0x100, true, kKeepOrder);
  common->get_ai()->used_once_skills.insert(kA);
  EXPECT_EQ(Candidates(*common), (Ids{kA, kB})) << "not a boss";
}

// With nobody in reach, a common enemy's build answers false and the choice ends. A boss goes on
// if it has a skill with byte 78 bit 0, and its list is cut down to that: kA goes, kB stays.
TEST_F(SkillCandidatesTest, AnEnemyOutOfEveryonesReachStopsUnlessItIsABossWithPrioritySkills) {
  skillinf_t priority = Skill(kB, kAiUsable);
  SetByte(priority, 78, 0x01);
  Tables({Skill(kA, kAiUsable), priority}, {{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}});
  auto enemy = Npc({0, 0}, 0x100, false, kKeepOrder);  // three cells reach short of the companion
  bool go_on = true;
  EXPECT_TRUE(Candidates(*enemy, &go_on).empty() || !go_on);
  EXPECT_FALSE(go_on);
  auto boss = Npc({0, 3}, 0x300, false, kKeepOrder);
  EXPECT_EQ(Candidates(*boss, &go_on), (Ids{kB}));
  EXPECT_TRUE(go_on);
}

// A unit that sees nobody may still strike beside it: its standard attack never counts as a
// skill reaching past the standard attack, whatever range id its record names; any other skill
// with that range still needs sight.
class BlindEnemyBesideItsFoe : public SkillCandidatesTest {
 protected:
  // go_on starts false, so a true answer must come from the build. Both skills have the range
  // kFront, which leaves kA's standard flag as the mark that tells them apart.
  bool GoesOn(const std::vector<masterinf_t::entry_t>& mastery) {
    Tables({Skill(kA, kAiUsable | kStandard), Skill(kB, kAiUsable)}, mastery);
    auto enemy = Npc({3, 3}, 0x100, false, kKeepOrder);  // beside the companion
    enemy->vision = {0, true};
    bool go_on = false;
    Candidates(*enemy, &go_on);
    return go_on;
  }
};

TEST_F(BlindEnemyBesideItsFoe, KeepsItsStandardAttack) { EXPECT_TRUE(GoesOn({{kA, 0, 100, 50.0f}})); }

TEST_F(BlindEnemyBesideItsFoe, StopsWithASkillReachingPastIt) {
  EXPECT_FALSE(GoesOn({{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}}));
}

// kA has two records under one id, of kind 0 and of kind 2, the attacking kind. The lock must look
// past the first record to find that kA attacks; kB has just a kind 0 record and stays.
TEST_F(SkillCandidatesTest, APlayersAttackLockTakesItsCompanionsAttackingSkills) {
  constexpr std::int32_t kPlayerRace = 0x21000f00;
  Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace)});
  // kA's second record attacks; kB's record does something else.
  Tables({Skill(kA, kAiUsable), Skill(kA, kAiUsable, 2), Skill(kB, kAiUsable)},
         {{kA, 0, 100, 50.0f}, {kB, 0, 100, 50.0f}});
  auto player = AddPlayer(kPlayerRace, {0, 3}, 50.0);
  auto companion = Npc({1, 1}, 0x02, false, kKeepOrder);
  auto enemy = Npc({2, 1}, 0x100, false, kKeepOrder);
  EXPECT_EQ(Candidates(*companion), (Ids{kA, kB})) << "no lock";
  player->attack_lock = 1;
  EXPECT_EQ(Candidates(*companion), (Ids{kB})) << "locked";
  EXPECT_EQ(Candidates(*enemy), (Ids{kA, kB})) << "an enemy ignores the player's lock";
}

}  // namespace skill_candidates_test
