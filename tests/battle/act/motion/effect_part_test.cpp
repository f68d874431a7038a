/*
 * Runs effect, hit mark and singly parts through planning or emission, then checks the timing
 * record or the commands the view took. The fixture fills one action with a user and, through
 * AddHit, with struck subjects; tests adjust that action, the view or the part before calling Plan
 * or Emit. Plan writes into the shared timing record, while Emit is judged by each command's unit,
 * start time and numbers. Restart separates rounds of emission, so that the commands of one are
 * not counted in the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "battle/act/motion/effect_parts.h"
#include "battle/act/motion/modifier_bits.h"
#include "tests/battle/act/part_fixture.h"

namespace {

namespace act = velkor::battle::act;

constexpr std::int32_t kUser = 0x20000001;

class EffectPartTest : public act_test::PartFixture {
 protected:
  EffectPartTest() {
    action.user.serial = kUser;
    action.user.area = {2, 2, 3, 3};
    action.user.to_area = {3, 2, 4, 3};
    // hit_subjects keeps pointers into subjects, so the vector must not outgrow this capacity: a
    // ninth subject would move the others and leave those pointers dangling.
    action.subjects.reserve(8);
  }

  // The low four bits of the serial give the column, so 0x20000004 stands at {4, 5, 5, 6} and goes
  // to {4, 7, 5, 8}. Serials that agree in those bits share their areas.
  act::subject_t& AddHit(std::int32_t unit, std::int32_t level, bool heavy = false) {
    action.subjects.emplace_back();
    act::subject_t& subject = action.subjects.back();
    subject.serial = unit;
    subject.hit_level = level;
    subject.heavy = heavy ? 1 : 0;
    subject.area = {unit & 0xF, 5, (unit & 0xF) + 1, 6};
    subject.to_area = {unit & 0xF, 7, (unit & 0xF) + 1, 8};
    action.hit_subjects.push_back(&subject);
    return subject;
  }

  std::unique_ptr<act::effect_t> TimedEffect(std::int32_t id) {
    auto part = NewPart<act::effect_t>(0u);
    part->effect = id;
    return part;
  }
};

TEST_F(EffectPartTest, TheEffectsTimingSetsTheHitMomentsEvenANegativeSecond) {
  struct Case {
    double time, a, b, c;
    double moment1, moment2, moment3;
  } cases[] = {
      {0.0, 0.25, 0.2, 1.0, 0.25, 0.7, 1.0},
      {0.1, 0.25, 0.2, 1.0, 0.35, -0.2, 1.1},  // kept negative: the builder raises it later
      {0.0, 0.25, -0.3, 0.5, 0.25, 0.3, 0.75},  // moment 3 stays when it is later
      {-1.0, 0.0, -0.3, 0.5, -1.0, 0.2, 0.75},  // t + 1 is 0: b + 0.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << " " << c.b);
    view.effect_timings[30] = {9.0, c.a, c.b, c.c};
    timing = {};
    // Moment 3 becomes the later of this 0.75 and time + c: 0.1 + 1.0 gives 1.1, while 0.0 + 0.5
    // leaves 0.75. Moment 8 starts lower, at 0.5, and must end equal to moment 3.
    timing.moments[3] = 0.75;
    timing.moments[8] = 0.5;
    Plan(*TimedEffect(30), c.time);
    EXPECT_DOUBLE_EQ(timing.moments[1], c.moment1);
    EXPECT_DOUBLE_EQ(timing.moments[2], c.moment2);
    EXPECT_DOUBLE_EQ(timing.moments[3], c.moment3);
    EXPECT_DOUBLE_EQ(timing.moments[8], c.moment3);
  }
}

TEST_F(EffectPartTest, AnUntimedEffectLeavesTheRecordAlone) {
  view.effect_timings[30] = {0.0, 0.25, 0.2, 1.0};
  auto part = TimedEffect(30);
  // Clearing timed switches off both has_timing and the work of plan, so the record still equals a
  // fresh one although timings exist for id 30.
  part->timed = false;
  EXPECT_FALSE(part->has_timing());
  Plan(*part, 0.0);
  EXPECT_EQ(timing.moments, act::timing_t{}.moments);
  EXPECT_TRUE(TimedEffect(30)->has_timing());
}

TEST_F(EffectPartTest, ShapesChooseTheTargetPoints) {
  AddHit(0x20000004, 2).side_word = 0x2;
  AddHit(0x20000006, 2);
  action.subjects.emplace_back();  // a subject that was not hit
  struct Case {
    std::int32_t shape;
    double targets;
  } cases[] = {
      {0x220000F3, 3},  // every subject
      {0x220000F8, 1},  // hit subjects with traits bit 1
      {0x220000FC, 1},
      {0x220000F4, 2},  // the hit points themselves
      {0x220000FD, 2},
      {0, 1},           // the origin
      {0x220000F1, 1},
  };
  for (const auto& c : cases) {
    Restart();
    auto part = TimedEffect(30);
    part->shape = c.shape;
    part->follow = c.shape == 0;
    Emit(*part, 0.25);
    const auto effects = Commands("directed_effect");
    ASSERT_EQ(effects.size(), 1u) << std::hex << c.shape;
    EXPECT_EQ(effects[0].unit, kUser);
    EXPECT_EQ(effects[0].start, 0.25);
    // effect, direction, target count, hit count, follow
    EXPECT_EQ(effects[0].numbers[2], c.targets) << std::hex << c.shape;
    // The hit count stays 2 whatever the shape; only the target count follows it, 3 for all
    // subjects, 2 for the hit ones and 1 for the one with side_word 0x2.
    EXPECT_EQ(effects[0].numbers[3], 2.0);
    EXPECT_EQ(effects[0].numbers[4], c.shape == 0 ? 1.0 : 0.0);
  }
}

TEST_F(EffectPartTest, AFailedMoveShowsNoEffectAndEmitClearsEffectHits) {
  AddHit(0x20000004, 2).effect_hit = 1;
  auto move = std::make_shared<act::move_record_t>();
  action.move = move;
  move->outcome = 2;
  Emit(*TimedEffect(30), 0.0);
  EXPECT_TRUE(Commands("directed_effect").empty());
  EXPECT_EQ(action.subjects[0].effect_hit, 1);
  Restart();
  // The action holds this same record, so the next Emit sees the new outcome. Outcome 2 played
  // nothing and left effect_hit at 1; outcome 1 plays the effect and clears it.
  move->outcome = 1;
  Emit(*TimedEffect(30), 0.0);
  EXPECT_EQ(Commands("directed_effect").size(), 1u);
  EXPECT_EQ(action.subjects[0].effect_hit, 0);
}

TEST_F(EffectPartTest, TheHitMarkIdDependsOnTheSingleHitsWeight) {
  struct Case {
    std::int32_t effect, level;
    bool heavy;
    double played;
  } cases[] = {
      {52, 3, false, 50}, {52, 2, false, 52}, {52, 3, true, 51}, {52, 2, true, 51}, {7, 3, true, 7},
  };
  // Of the ids tried only 52 is swapped: a heavy hit gives 51 at either level, otherwise level 3
  // gives 50 and level 2 keeps 52. Id 7 comes back unchanged even for a heavy hit.
  for (const auto& c : cases) {
    EXPECT_EQ(act::single_hitmark(c.effect, c.heavy, c.level), c.played) << c.effect << c.level << c.heavy;
  }
  AddHit(0x20000004, 3);
  auto part = NewPart<act::hitmark_t>(0u);
  part->effect = 52;
  Emit(*part, 0.5);
  const auto marks = Commands("play_effect");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].unit, 0x20000004);
  EXPECT_EQ(marks[0].numbers, (std::vector<double>{50.0, 4.0, 5.0}));  // at its from area
  EXPECT_EQ(marks[0].start, 0.5);
}

TEST_F(EffectPartTest, SeveralHitsOrTheUserSpotShareOneMarkPerWeight) {
  AddHit(0x20000004, 2);
  AddHit(0x20000006, 3);
  AddHit(0x20000008, 2);
  struct Case {
    std::int32_t effect;
    bool at_user, area_source;
    std::vector<std::vector<double>> commands;
  } cases[] = {
      // effect, then unit and to-area corner per entry
      {7, true, false, {{7, 0x20000004, 3, 2, 0x20000006, 3, 2, 0x20000008, 3, 2}}},
      {7, false, false, {{7, 0x20000004, 4, 7, 0x20000006, 6, 7, 0x20000008, 8, 7}}},
      {52, false, false, {{52, 0x20000004, 4, 7, 0x20000008, 8, 7}, {50, 0x20000006, 6, 7}}},
      {52, false, true, {{52, 0x20000004, 3, 2, 0x20000008, 3, 2}, {50, 0x20000006, 3, 2}}},
  };
  // With 52 the two level 2 hits share one command and the level 3 hit becomes 50 in a second; the
  // groups follow their first hit, not the id. Both the user modifier and area_source replace each
  // subject's own corner by 3, 2, the corner of the user's to_area.
  for (const auto& c : cases) {
    Restart();
    action.area_source = c.area_source ? 1 : 0;
    auto part = NewPart<act::hitmark_t>(c.at_user ? act::modifier::kUser : 0u);
    part->effect = c.effect;
    Emit(*part, 0.0);
    std::vector<std::vector<double>> played;
    for (const auto& command : Commands("effect_over_units")) played.push_back(command.numbers);
    EXPECT_EQ(played, c.commands) << c.effect << " " << c.at_user << c.area_source;
  }
}

TEST_F(EffectPartTest, ASingleAtUserSpotStillSplitsByWeight) {
  AddHit(0x20000006, 3);
  auto part = NewPart<act::hitmark_t>(act::modifier::kUser);
  part->effect = 52;
  Emit(*part, 0.0);
  // With the user modifier even a lone hit goes out as effect_over_units instead of play_effect,
  // and level 3 still turns 52 into 50.
  const auto marks = Commands("effect_over_units");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].numbers, (std::vector<double>{50, 0x20000006, 3, 2}));
}

TEST_F(EffectPartTest, IdZeroMarksAndSinglesPlayNothing) {
  AddHit(0x20000004, 3);
  Emit(*NewPart<act::hitmark_t>(0u), 0.0);
  Emit(*NewPart<act::singly_t>(), 0.0);
  EXPECT_TRUE(Names().empty());
  Restart();
  auto singly = NewPart<act::singly_t>();
  singly->effect = 45;
  Emit(*singly, 0.125);
  const auto effects = Commands("play_effect");
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].unit, kUser);
  // The corner 2, 2 is that of the user's area, not 3, 2 of its to_area; the hit added above has
  // no influence.
  EXPECT_EQ(effects[0].numbers, (std::vector<double>{45, 2, 2}));
  EXPECT_EQ(effects[0].start, 0.125);
}

}  // namespace
