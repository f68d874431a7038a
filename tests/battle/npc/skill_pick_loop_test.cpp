// The pick loop of an NPC's skill choice: which candidate is tried, its use-rate roll, where it
// is aimed, and what one use leaves: the executions of the skill and its chain, the memory of the
// last skill and one step of each stored generator.
#include "battle/npc/skill_pick_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/npc/relocation_guard.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "tests/battle/npc/skill_choice_fixture.h"

namespace skill_pick_loop_test {

using namespace skill_choice_test;
using velkor::Xorshift::xorshift_t;

constexpr std::int32_t kAttack = 0x10000b01;
constexpr std::int32_t kSpell = 0x10000b02;
constexpr std::int32_t kChainB = 0x10000b03;
constexpr std::int32_t kChainC = 0x10000b04;
constexpr std::int32_t kOther = 0x10000b05;

// A skill finds its successor through a second record whose id is its own with bit 0x800000 set:
// for kAttack, 0x10000b01 becomes 0x10800b01. Kind 50 marks the chain, and params[0] names the
// next skill.
skillinf_t ChainEffect(std::int32_t owner, std::int32_t next) {
  skillinf_t effect = Skill(owner | 0x800000, 0, 50);
  effect.params[0] = next;
  effect.params[1] = 0;
  return effect;
}

class SkillPickLoopTest : public SkillChoiceTest {
 protected:
  struct generators_t {
    std::uint64_t skill;
    std::uint64_t search;
    bool operator==(const generators_t&) const = default;
  };
  static generators_t Generators(velkor::battle::unit::unit_t& unit) {
    // The cast is to a reference, so a unit whose controller is not an ai_t throws here instead of
    // giving a null pointer.
    const logic::ai_t& ai = dynamic_cast<const logic::ai_t&>(unit.get_controller());
    return {ai.skill_rng.state(), ai.search_rng.state()};
  }
  // The expected states after a choice that used a skill: one step each, however many draws were
  // made on the copies.
  static generators_t Stepped(generators_t states) {
    xorshift_t<64> skill(states.skill);
    xorshift_t<64> search(states.search);
    skill.discard(1);
    search.discard(1);
    return {skill.state(), search.state()};
  }
};

// kSpell is listed first at rate 100 but is not attack-like, so a fixed call leaves kAttack alone.
// A blind unit keeps its direction 6 and does not count as turned; a given direction 3 turns it.
TEST_F(SkillPickLoopTest, ABlindOrAimedUnitUsesItsMarkedAttackWithoutARoll) {
  Tables({Skill(kAttack, kAiUsable | kStandard, 2), Skill(kSpell, kAiUsable)},
         {{kSpell, 0, 100, 100.0f}, {kAttack, 0, 100, 0.0f}});
  auto enemy = Npc({2, 2}, 0x100);
  enemy->dir = 6;
  struct case_t {
    bool blind;
    std::int32_t direction;
    std::int32_t used_dir;
    std::uint8_t turned;
  } cases[] = {{true, -1, 6, 0}, {false, 3, 3, 1}};
  for (const case_t& c : cases) {
    enemy->dir = 6;
    executed.clear();
    const generators_t before = Generators(*enemy);
    EXPECT_EQ(Use(*enemy, 0, c.direction, c.blind), 1);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].skill, kAttack) << "the rate-0 attack is used: the fallback has no roll";
    EXPECT_EQ(executed[0].dir, c.used_dir);
    EXPECT_EQ(executed[0].turned, c.turned);
    EXPECT_EQ(executed[0].forced, 1) << "a fixed call is forced";
    EXPECT_EQ(executed[0].use_flags, 0x03) << "bit 0, and bit 1 without a chained skill";
    EXPECT_EQ(Generators(*enemy), Stepped(before));
    EXPECT_EQ(enemy->get_ai()->last_skill, 0) << "attack-like skills are not remembered";
  }

  // Held by a companion in a hug: the attack must go at the holder, which a fixed call cannot.
  auto companion = Place({2, 1}, 0x0002);
  // The holder at (2, 1) is straight above the enemy at (2, 2), which is direction 0, while the
  // call is fixed to 3. Nothing is executed, so the stored generators must not step either.
  velkor::battle::unit::begin_hug(*companion, *enemy);
  executed.clear();
  const generators_t before = Generators(*enemy);
  EXPECT_EQ(Use(*enemy, 0, 3, false), 0);
  EXPECT_TRUE(executed.empty());
  EXPECT_EQ(Generators(*enemy), before);
}

// The rate 0.001 is a chance of 0.00001, so a roll would almost surely fail; the use shows that
// byte 78 bit 0 skips it. The companion from Tables at (4, 3) is beyond the one-cell range, which
// leaves one direction to hit in.
TEST_F(SkillPickLoopTest, ABossUsesItsPrioritySkillWithoutARollAndRemembersIt) {
  skillinf_t priority = Skill(kSpell, kAiUsable);
  SetByte(priority, 78, 0x01);
  Tables({priority, Skill(kAttack, kAiUsable | kStandard, 2)},
         {{kAttack, 0, 100, 50.0f}, {kSpell, 0, 100, 0.001f}});
  auto boss = Npc({2, 2}, 0x300);
  Place({2, 1}, 0x0002);  // a companion in the cell above
  EXPECT_EQ(Use(*boss, 0, -1, false, 2), 1);
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].skill, kSpell);
  EXPECT_EQ(executed[0].dir, 0) << "the only direction with a hit";
  EXPECT_EQ(executed[0].forced, 0);
  EXPECT_EQ(executed[0].filter_116, -1);
  EXPECT_EQ(boss->get_ai()->last_skill, kSpell) << "a boss remembers skills with ai_usable";
  EXPECT_EQ(boss->get_ai()->rate_draw, nullptr) << "no weighted draw was needed";
}

// A rate is a percentage, so 1e-6 is a chance of 1e-8. The rolls draw from a copy of the search
// generator, and the stored states move when a skill is used, which does not happen here.
TEST_F(SkillPickLoopTest, AFailedRollDropsTheCandidateAndLeavesTheStoredGenerators) {
  Tables({Skill(kSpell, kAiUsable), Skill(kOther, kAiUsable)},
         {{kSpell, 0, 100, 1e-6f}, {kOther, 0, 100, 1e-6f}});
  auto enemy = Npc({2, 2}, 0x100);
  Place({2, 1}, 0x0002);
  const generators_t before = Generators(*enemy);
  EXPECT_EQ(Use(*enemy), 0);
  EXPECT_TRUE(executed.empty()) << "both rolls failed, and no attack is left to fall back on";
  EXPECT_EQ(Generators(*enemy), before);
}

// rate_draw stays null until a boss makes its first weighted draw, so the pointer tells whether
// one took place. The next test shows the other side with a rate of 50.
TEST_F(SkillPickLoopTest, ASureRateDrawsNothingForBossesToo) {
  Tables({Skill(kSpell, kAiUsable)}, {{kSpell, 0, 100, 100.0f}});
  auto boss = Npc({2, 2}, 0x300);
  Place({2, 1}, 0x0002);
  EXPECT_EQ(Use(*boss), 1);
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(boss->get_ai()->rate_draw, nullptr) << "p = 1.0 is accepted without the weighted draw";
}

TEST_F(SkillPickLoopTest, ABossRollsAnUncertainRateThroughItsChoiceMemory) {
  Tables({Skill(kSpell, kAiUsable)}, {{kSpell, 0, 100, 50.0f}});
  auto boss = Npc({2, 2}, 0x300);
  Place({2, 1}, 0x0002);
  // The result is not checked: whether the skill passes at 50 depends on the draw, but the choice
  // is recorded either way.
  Use(*boss);
  ASSERT_NE(boss->get_ai()->rate_draw, nullptr);
  EXPECT_EQ(boss->get_ai()->rate_draw->count, 1) << "one choice recorded";
}

// In use_flags bit 0 marks the first skill of a use and bit 1 the last. A lone skill has 0x03;
// this chain of three gives 0x01, 0x00 and 0x02. kChainB answers 0 and kChainC still runs, so a
// failed link does not end the chain. kChainC has no chain record, which does.
TEST_F(SkillPickLoopTest, ChainedSkillsRunAfterTheSkillUntilTheUnitFalls) {
  skillinf_t attack = Skill(kAttack, kAiUsable | kStandard, 2);
  SetByte(attack, 80, 0x02);
  skillinf_t second = Skill(kChainB, kAiUsable);
  SetByte(second, 87, 0x40);
  Tables({attack, second, Skill(kChainC, kAiUsable), ChainEffect(kAttack, kChainB),
          ChainEffect(kChainB, kChainC)},
         {{kAttack, 0, 100, 50.0f}});
  auto enemy = Npc({2, 2}, 0x100);
  results = {1, 0, 0};
  EXPECT_EQ(Use(*enemy, 0, -1, true), 1) << "the chain's results do not count";
  ASSERT_EQ(executed.size(), 3u);
  EXPECT_EQ(executed[0].skill, kAttack);
  EXPECT_EQ(executed[0].use_flags, 0x01) << "a chained skill follows";
  EXPECT_FALSE(executed[0].pre_use_flags);
  EXPECT_EQ(executed[1].skill, kChainB);
  EXPECT_EQ(executed[1].use_flags, 0x00);
  EXPECT_TRUE(executed[1].pre_use_flags);
  EXPECT_EQ(executed[1].forced, 1) << "its own byte 87 bit 6";
  EXPECT_EQ(executed[1].turned, 0);
  EXPECT_FALSE(executed[1].warping);
  EXPECT_EQ(executed[1].filter_116, 0);
  EXPECT_EQ(executed[2].skill, kChainC);
  EXPECT_EQ(executed[2].use_flags, 0x02) << "the last of the chain";
  EXPECT_EQ(executed[2].forced, 0);

  // This also restarts `results`, so the attack answers 1 again and the HP is what stops the
  // chain.
  executed.clear();
  // Runs after the attack is recorded and before the chain goes on. 0.5 is above zero on purpose:
  // the limit is 1.0.
  after_execution = [&enemy](npc::skill_execution_t&) { enemy->raw_hp = 0.5; };
  Use(*enemy, 0, -1, true);
  EXPECT_EQ(executed.size(), 1u) << "below 1.0 HP the chain stops";
}

TEST_F(SkillPickLoopTest, AFailedExecutionTriesTheNextCandidate) {
  // The default seed keeps the table order, so the spell is tried before the attack. Its rate of
  // 100 leaves no roll that could fail, and the 0 in `results` is what sends the loop on.
  Tables({Skill(kSpell, kAiUsable), Skill(kAttack, kAiUsable | kStandard, 2)},
         {{kSpell, 0, 100, 100.0f}, {kAttack, 0, 100, 50.0f}});
  auto enemy = Npc({2, 2}, 0x100);
  auto companion = Place({2, 1}, 0x0002);
  results = {0, 2};
  EXPECT_EQ(Use(*enemy), 2);
  ASSERT_EQ(executed.size(), 2u);
  EXPECT_EQ(executed[0].skill, kSpell);
  EXPECT_EQ(executed[0].dir, 0);
  EXPECT_EQ(executed[0].main_target, companion) << "the nearest companion the ranking kept the direction for";
  EXPECT_EQ(executed[1].skill, kAttack);
}

// The reserved place is given up just before an execution; a failed execution leaves it given up
// and the unit turned, while a candidate dropped earlier leaves both.
TEST_F(SkillPickLoopTest, TheRelocationIsReleasedOnlyOnceACandidateIsAboutToRun) {
  Tables({Skill(kSpell, kAiUsable)}, {{kSpell, 0, 100, 100.0f}});
  auto enemy = Npc({2, 2}, 0x100);
  auto target = Place({2, 1}, 0x0002);
  results = {0};
  struct case_t {
    const char* name;
    velkor::battle::grid_rect_t target_area;
    bool released;
    std::int32_t dir;
  } cases[] = {{"the execution fails", {2, 1, 3, 2}, true, 0}, {"nothing to hit", {5, 0, 6, 1}, false, 4}};
  for (const case_t& c : cases) {
    target->area = c.target_area;
    // The first case leaves the enemy moved and turned to 0, so place and direction are set again.
    // Direction 4 is neither case's target direction, which makes a turn visible.
    enemy->area = {2, 2, 3, 3};
    enemy->dir = 4;
    executed.clear();
    velkor::battle::act::orders_t orders;
    std::shared_ptr<velkor::battle::act::action_t> action;
    // The unit stands at (2, 2) and its saved place is (0, 3), hence the x0 of 0 after release. A
    // new guard is needed per case because a release empties the slot.
    npc::relocation_slot_t slot = std::make_unique<npc::relocation_guard_t>(enemy, 0, 3);
    auto player = velkor::battle::current_system()->get_player();
    EXPECT_EQ(npc::use_npc_skill(orders, action, *enemy, player.get(), 0, warp, false, slot, -1, 3), 0)
        << c.name;
    EXPECT_EQ(executed.size(), c.released ? 1u : 0u) << c.name;
    EXPECT_EQ(slot == nullptr, c.released) << c.name;
    EXPECT_EQ(enemy->area.x0, c.released ? 0 : 2) << c.name << ": back at the saved place once released";
    EXPECT_EQ(enemy->dir, c.dir) << c.name;
  }
}

// The rates are built around u, the first draw. With u = 0.3, a rate of 29 fails and 31 passes;
// 0.29 plus 0.02 passes; 31 halved is 0.155 and fails; 16 fails, and doubled to 0.32 passes. The
// distance of 0.01 is far above float rounding, and the bounds on u keep the halved rates clearly
// below it.
TEST_F(SkillPickLoopTest, TheRateRollAddsPassive103ScalesByPassive93AndDoublesWhileHugged) {
  // A search generator whose first uniform draw u lies between 0.2 and 0.45.
  std::uint64_t state = 1;
  double u = 0.0;
  for (;; ++state) {
    xorshift_t<64> probe(state);
    u = probe.canonical_real();
    if (u > 0.2 && u < 0.45) break;
  }
  skillinf_t hugging = Skill(kOther, kAiUsable);
  SetByte(hugging, 87, 0x10);
  // kSpell's own record has kind 0. This record of kind 2 under its id with bit 0x800000 makes it
  // an attack, so that the 50 in passive 93 applies to it.
  skillinf_t attack_effect = Skill(kSpell | 0x800000, 0, 2);
  attack_effect.params[0] = 0;
  passiveinf_t halving = PassiveRecord(93, 0, 50, 100, 100);
  halving.owner_id = kPassiveOwner + 1;
  Tables({Skill(kSpell, kAiUsable), hugging, attack_effect}, {},
         {PassiveRecord(103, kSpell, kAbsent, kAbsent, kAbsent, 0.02f),
          PassiveRecord(103, kOther, kAbsent, kAbsent, kAbsent, 0.5f), halving});
  auto plain = Npc({1, 1}, 0x100);
  auto boosted = Npc({2, 1}, 0x100, true);
  auto halved = Npc({3, 1}, 0x100);
  halved->AddPassivesOf(kPassiveOwner + 1);
  auto companion = Place({1, 2}, 0x0002);
  struct case_t {
    const char* name;
    battle_test::TestUnit* unit;
    std::int32_t skill;
    double rate;
    bool accepted;
  } cases[] = {
      {"just below", plain.get(), kSpell, (u - 0.01) * 100.0, false},
      {"just above", plain.get(), kSpell, (u + 0.01) * 100.0, true},
      {"passive 103 adds 0.02", boosted.get(), kSpell, (u - 0.01) * 100.0, true},
      {"passive 93 halves an attack", halved.get(), kSpell, (u + 0.01) * 100.0, false},
      {"not hugged", plain.get(), kOther, (u / 2 + 0.01) * 100.0, false},
      {"hugged with byte 87 bit 4", plain.get(), kOther, (u / 2 + 0.01) * 100.0, true},
  };
  for (const case_t& c : cases) {
    // The hug begins inside the loop because the case before it needs the same unit not yet held.
    if (std::string(c.name) == "hugged with byte 87 bit 4")
      velkor::battle::unit::begin_hug(*companion, *c.unit);
    velkor::battle::act::orders_t orders;
    std::shared_ptr<velkor::battle::act::action_t> action;
    npc::relocation_slot_t relocation;
    npc::skill_choice_t choice(orders, action, *c.unit, nullptr, 0, warp, false, relocation, -1, 3);
    // Each case starts from the state found above, so its first draw is u again.
    choice.search_copy.set_state(state);
    const masterinf_t::entry_t entry{c.skill, 0, 100, static_cast<float>(c.rate)};
    const velkor::info::skill_ref_t candidate{&entry, 0, true};
    EXPECT_EQ(npc::roll_use_rate(choice, candidate, *velkor::info::find_skillinf(c.skill)), c.accepted)
        << c.name;
  }
}

// 200 choices from fixed seeds, twice: the same skills, directions and generator states.
TEST_F(SkillPickLoopTest, ChoicesAreDeterministic) {
  Tables({Skill(kSpell, kAiUsable), Skill(kOther, kAiUsable | kAiFirst),
          Skill(kAttack, kAiUsable | kStandard, 2)},
         {{kSpell, 0, 100, 40.0f}, {kOther, 0, 100, 30.0f}, {kAttack, 0, 100, 50.0f}});
  auto enemy = Npc({2, 2}, 0x100);
  auto boss = Npc({3, 2}, 0x300);
  Place({2, 1}, 0x0002);
  Place({4, 2}, 0x0002);
  Place({3, 3}, 0x0002);
  struct trace_t {
    std::vector<std::int32_t> skills;
    std::vector<std::int32_t> dirs;
    std::vector<std::uint64_t> states;
    bool operator==(const trace_t&) const = default;
  };
  // Puts back what a choice carries over to the next: the three generators, the last skill, the
  // boss's rate memory and the direction. Without this the second run would start from the first
  // one's leftovers and the traces would differ.
  const auto run = [&](std::uint64_t seed) {
    trace_t trace;
    for (auto& unit : {enemy, boss}) {
      logic::ai_t& ai = *unit->get_ai();
      ai.skill_rng.set_state(seed);
      ai.search_rng.set_state(seed * 3 + 1);
      ai.spare_rng.set_state(seed * 5 + 7);
      ai.last_skill = 0;
      ai.rate_draw.reset();
      unit->dir = 0;
    }
    executed.clear();
    for (int i = 0; i < 100; ++i) {
      for (auto& unit : {enemy, boss}) {
        trace.skills.push_back(Use(*unit, i % 3));
        trace.dirs.push_back(unit->dir);
        const logic::ai_t& ai = *unit->get_ai();
        for (std::uint64_t state : {ai.skill_rng.state(), ai.search_rng.state(), ai.spare_rng.state()})
          trace.states.push_back(state);
      }
    }
    // The executed ids go behind the 200 results in the same list, so a different skill with an
    // equal result is still noticed.
    for (const executed_t& e : executed) trace.skills.push_back(e.skill);
    return trace;
  };
  const trace_t first = run(0x0123456789abcdefull);
  const trace_t second = run(0x0123456789abcdefull);
  EXPECT_EQ(first, second);
  // run clears `executed`, so this counts the second run alone. With `results` empty an execution
  // answers 1 and no skill here has a chain, so the count is that of choices that used a skill,
  // out of 200.
  EXPECT_GT(executed.size(), 100u) << "most choices use a skill";
}

}  // namespace skill_pick_loop_test

namespace skill_pick_loop_test {

// An enemy's line skill stops at a wall: the direction search drops the cells behind it, however
// the search is spared the walls where no foe stands.
TEST_F(SkillPickLoopTest, AnEnemysLineSkillDoesNotReachAFoeBehindAWall) {
  constexpr std::int32_t kLine = 0x22000301;
  // The companion the tables place at (4, 3) stands three cells east of the enemy.
  Tables({Skill(kSpell, kAiUsable, 0, kLine)}, {{kSpell, 0, 100, 100.0f}});
  battle_test::RangeWriter().entry(kLine, 1, 0, {{0, -1, 0, -2, 0, -3}, {1, -1, 2, -2, 3, -3}}).install();
  auto enemy = Npc({1, 3}, 0x100);
  struct case_t {
    // The last string is row 3, where both units stand. The walls at x = 2 and x = 3 lie next to
    // the enemy and next to the companion, so either end of the line is tried.
    std::vector<std::string> rows;
    std::int32_t result;
  } cases[] = {
      {{"111111", "111111", "111111", "111111"}, 1},
      {{"111111", "111111", "111111", "11#111"}, 0},
      {{"111111", "111111", "111111", "111#11"}, 0},
  };
  for (const case_t& c : cases) {
    LoadFloor(c.rows);
    // The case that hits turns the enemy to 2, so the direction is set back.
    enemy->dir = 0;
    executed.clear();
    EXPECT_EQ(Use(*enemy), c.result) << c.rows.back();
    if (c.result == 1) {
      ASSERT_EQ(executed.size(), 1u);
      EXPECT_EQ(executed[0].dir, 2);
    } else {
      EXPECT_TRUE(executed.empty()) << c.rows.back();
    }
  }
}

}  // namespace skill_pick_loop_test
