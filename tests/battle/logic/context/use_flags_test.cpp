// The use flags of a use (passive 132, the confused user's random-direction roll) and the NPC's
// pending move: its shared warping, the skills left after moving and whether it may still act.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "battle/logic/context/use_flags.h"
#include "battle/logic/movement/warpable.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"

namespace use_flags_test {

using namespace velkor::battle;
using velkor::data::rule_stream_t;
using velkor::info::passiveinf_t;
using velkor::info::skillinf_t;

// Fixture that sets the process-wide reserves aside for each test and attaches passives and
// conditions straight to a unit, without going through the record tables.
class UseFlagsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The old contents are moved, not copied, so the live reserves are left in a moved-from state.
    // A test that reads them assigns a fresh value first.
    saved_reserves_ = velkor::data::make_reserves();
    *saved_reserves_ = std::move(velkor::data::reserves());
  }
  void TearDown() override {
    // Put back before the base class tears down, so the next test finds what was there before this
    // one.
    velkor::data::reserves() = std::move(*saved_reserves_);
    rules_test::RulesTest::TearDown();
  }
  // Appends the record to the unit's list for that kind. The entry points at the element in
  // passives_, so the record must live as long as the unit uses it.
  void Give(battle_test::TestUnit& unit, std::int32_t kind) {
    passiveinf_t& record = passives_.emplace_back(game_tables::Passive(0x21000777, kind));
    unit.table->append(velkor::data::passive_kind(kind),
                       {velkor::data::passive_t{0x21000777, 0, &record}, 1u});
  }
  // Adds a bare condition with both pointers null, so a test can make a unit hold an id that has
  // no btCondition record.
  static void Hold(battle_test::TestUnit& unit, std::int32_t condition) {
    unit.conditions.append(velkor::data::passive_kind(0), {condition, 0, nullptr, nullptr, 5.0});
  }

  // A deque, because adding at its end leaves the existing elements where they are; a vector could
  // move them and break the pointers held in the units' tables.
  std::deque<passiveinf_t> passives_;
  std::unique_ptr<velkor::data::reserves_t> saved_reserves_;
};

// Config value 31 is the chance and passive 26 the gate. With chance 1.0 the direction is random
// only if the user has passive 26, while the passive 132 flag follows that passive alone, whatever
// the chance.
TEST_F(UseFlagsTest, TheConfusionChanceDecidesTheRandomDirectionAndPassive132ItsFlag) {
  struct case_t {
    double chance;
    bool passive26;
    bool passive132;
    bool random_direction;
    bool draws;
  } cases[] = {
      {0.0, true, false, false, false},
      {1.0, true, true, true, false},
      {1.0, false, true, false, false},
      {0.5, false, false, false, false},
  };
  for (const case_t& c : cases) {
    WriteConfig({{31, c.chance}});
    Start();
    SeedStreams(77);
    // Overwrites the seeded word with a known mark, so any draw from this stream shows as a value
    // other than 99. No row expects one: chances 0.0 and 1.0 are certain, and at 0.5 the missing
    // passive 26 stops the roll.
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(), rule_stream_t::use_chance) = 99;
    auto user = Place({1, 1}, 0x0100);
    if (c.passive26) Give(*user, 26);
    if (c.passive132) Give(*user, 132);
    skillinf_t skill = rules_test::Effect(0x10000010, 2);
    logic::use_context_t context(&skill, 0, {}, 0);
    const logic::use_flags_t flags = logic::roll_use_flags(*user, context);
    EXPECT_EQ(flags.random_direction, c.random_direction) << c.chance;
    EXPECT_EQ(flags.passive132, c.passive132) << c.chance;
    EXPECT_EQ(StreamWord(rule_stream_t::use_chance) != 99u, c.draws) << c.chance;
  }
}

TEST_F(UseFlagsTest, APlayerRollsOnlyForAMarkedSkillWithoutSecondRecord) {
  // A chance of 1.0 makes the roll certain, so each result depends only on whether the player is
  // allowed to roll.
  WriteConfig({{31, 1.0}});
  Start();
  auto player = Place({1, 1}, 0x0001);
  Give(*player, 26);
  skillinf_t plain = rules_test::Effect(0x10000010, 2);
  skillinf_t marked = rules_test::Effect(0x10000011, 2, 0, 0x80);
  skillinf_t marked_80 = plain;
  // A second way to mark a skill: bit 0x40 of byte 80 works as well as the 0x80 given to Effect
  // for the other one.
  marked_80.flags_80 = 0x40;
  logic::use_context_t plain_use(&plain, 0, {}, 0);
  logic::use_context_t marked_use(&marked, 0, {}, 0);
  logic::use_context_t marked_80_use(&marked_80, 0, {}, 0);
  logic::use_context_t thrown(&marked, 0, {}, 0);
  // Uses the same marked skill as marked_use, so the second record is the only difference and the
  // reason the roll is left out.
  thrown.second_skill = &plain;
  EXPECT_FALSE(logic::roll_use_flags(*player, plain_use).random_direction);
  EXPECT_TRUE(logic::roll_use_flags(*player, marked_use).random_direction);
  EXPECT_TRUE(logic::roll_use_flags(*player, marked_80_use).random_direction);
  EXPECT_FALSE(logic::roll_use_flags(*player, thrown).random_direction);
}

TEST_F(UseFlagsTest, AFreshMoveLetsEverySkillBeUsedAndFiltersNothing) {
  // The filter gets bare ids and needs these records to judge them; only the second carries the
  // 0x20 that permits use after a move.
  Write<skillinf_t>("btSkill",
                    {rules_test::Effect(0x10000020, 2), rules_test::Effect(0x10000021, 2, 0, 0x20)});
  Start();
  auto unit = Place({1, 1}, 0x0100);
  logic::warpable_t move;
  const skillinf_t any = rules_test::Effect(0x10000020, 2);
  EXPECT_TRUE(move.may_use_skill(*unit, any));
  std::vector<logic::usable_skill_t> skills{{0x10000020}, {0}, {0x10000021}};
  move.filter_move_skills(*unit, skills);
  EXPECT_EQ(skills.size(), 3u);

  // Both fields are set here: the unit has moved and the move was not a free one, so unmarked
  // skills are now refused.
  move.moved = true;
  move.free = false;
  EXPECT_FALSE(move.may_use_skill(*unit, any));
  skillinf_t permitted = rules_test::Effect(0x10000021, 2, 0, 0x20);
  EXPECT_TRUE(move.may_use_skill(*unit, permitted));
  permitted.flags_81 = 0x02;
  EXPECT_FALSE(move.may_use_skill(*unit, permitted)) << "byte 81 bit 1 forbids it after a move";
  // The unmarked skill, the empty id and 0x10000099, which has no record, all drop out. The two
  // equal ids both stay, so the filter does not merge duplicates.
  std::vector<logic::usable_skill_t> moved_skills{
      {0x10000020}, {0}, {0x10000021}, {0x10000099}, {0x10000021}};
  move.filter_move_skills(*unit, moved_skills);
  ASSERT_EQ(moved_skills.size(), 2u);
  EXPECT_EQ(moved_skills[0].id, 0x10000021);
  EXPECT_EQ(moved_skills[1].id, 0x10000021);
}

TEST_F(UseFlagsTest, TheWarpingIsSharedWhileAliveAndPlacesTheMoverOnTheStartEdgeWhenMade) {
  Start();
  auto unit = Place({1, 1}, 0x0100);
  logic::warpable_t move;
  move.mover = unit;
  move.from.point = {3, 2};
  move.from.facing = 5;
  move.to.point = {4, 2};
  move.to.facing = 2;
  EXPECT_EQ(move.warping_if_moved(), nullptr);
  move.moved = true;
  {
    // This pointer is what keeps the warp alive. The move does not own it, so leaving the block
    // ends the warp and puts the unit on the end edge.
    std::shared_ptr<logic::warping_t> first = move.warping_if_moved();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(unit->area, (grid_rect_t{3, 2, 4, 3}));
    EXPECT_EQ(unit->dir, 5);
    // Puts the unit somewhere else on purpose, so a second placement on the start edge would show.
    unit->area = {0, 0, 1, 1};
    EXPECT_EQ(move.make_warping(), first) << "the live one is handed out again";
    EXPECT_EQ(unit->area, (grid_rect_t{0, 0, 1, 1})) << "without placing the unit again";
  }
  EXPECT_EQ(unit->area, (grid_rect_t{4, 2, 5, 3})) << "its end puts the unit on the end edge";
  EXPECT_EQ(unit->dir, 2);
  // The first warp is gone, so a new one is made and the unit goes back to the start edge: point
  // {3, 2} becomes the one-cell area from {3, 2} to {4, 3}.
  std::shared_ptr<logic::warping_t> second = move.make_warping();
  EXPECT_EQ(unit->area, (grid_rect_t{3, 2, 4, 3}));
  second->finish();
  second->finish();
  EXPECT_EQ(unit->area, (grid_rect_t{4, 2, 5, 3})) << "a finished warp does nothing more";
}

// The unit stands at x 1, so a leader at x 2 is next to it and one at x 4 is three cells away.
// That distance is refused with two companions and allowed with three.
TEST_F(UseFlagsTest, AnNpcMayActOnlyNearTheUnitItFollowsWhileTheMemoryIsNew) {
  struct case_t {
    const char* name;
    bool follow_player;
    bool remembered;
    std::int32_t leader_x;
    std::int32_t companions;
    std::int32_t condition;
    bool expected;
  } cases[] = {
      {"next to the player", true, true, 2, 1, 0, true},
      {"player memory not set", true, false, 2, 1, 0, false},
      {"three cells with two companions", true, true, 4, 2, 0, false},
      {"three cells with three companions", true, true, 4, 3, 0, true},
      {"pinned", true, true, 2, 1, 0x24000003, false},
      {"asleep", true, true, 2, 1, 0x24000006, false},
      {"paralysed", true, true, 2, 1, 0x24000007, false},
      {"following a companion with a noted cell", false, true, 2, 1, 0, true},
      {"following a companion without one", false, false, 2, 1, 0, false},
  };
  for (const case_t& c : cases) {
    system_t& world = Start();
    // Each row starts from empty reserves, so a flag or noted cell from the row before cannot
    // decide this one.
    velkor::data::reserves() = velkor::data::reserves_t{};
    auto unit = Place({1, 0}, 0x0100);
    auto leader = Place({c.leader_x, 0}, c.follow_player ? 0x0001 : 0x0002, 1, 0x21000200);
    for (std::int32_t i = 0; i < c.companions; ++i) Companion({i, 3}, static_cast<std::uint32_t>(i));
    if (c.condition != 0) Hold(*unit, c.condition);
    logic::ai_t& ai = *unit->get_ai();
    velkor::data::reserves_t& memory = velkor::data::reserves();
    // A followed player is remembered through the flag and fourth_value, a followed companion
    // through an entry in pair_map under its id and fifth_value. One above the stamp held by the
    // AI makes the memory new.
    if (c.follow_player) {
      memory.flag = c.remembered;
      memory.fourth_value = ai.reaction_stamp + 1;
    } else {
      if (c.remembered) memory.pair_map[0x21000200] = {5, 2};
      memory.fifth_value = ai.reaction_stamp_alt + 1;
    }
    logic::warpable_t move;
    move.mover = unit;
    move.followed = leader;
    EXPECT_EQ(move.may_act(*unit), c.expected) << c.name;
    if (c.expected) {
      (c.follow_player ? memory.fourth_value : memory.fifth_value) -= 1;
      EXPECT_FALSE(move.may_act(*unit)) << c.name << ": the memory value it already holds";
    }
    EXPECT_FALSE(move.may_act(*leader)) << "only the mover may act";
    world.units.erase(leader->serial);
  }
}

}  // namespace use_flags_test
