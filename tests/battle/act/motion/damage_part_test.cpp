/*
 * Checks how a damage part makes units react: which motions they play, which way they turn, and
 * when the handles that keep those motions going are released. A test lists subjects as hit or
 * marked, runs one part at a chosen time with Emit, and reads the recorded commands. Most times
 * derive from a window W, the span from the part to moment 2, which has a lower limit and grows
 * when links are reached late.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/motion/damage_part.h"
#include "tests/battle/act/part_fixture.h"

namespace {

namespace act = velkor::battle::act;

constexpr std::int32_t kUser = 0x20000001;
constexpr std::int32_t kFoe = 0x20000002;
// Stands for a subject with no hit time of its own. NaN compares unequal even to itself, so it has
// to be tested for with isnan.
constexpr double kNoHit = std::numeric_limits<double>::quiet_NaN();

class DamagePartTest : public act_test::PartFixture {
 protected:
  DamagePartTest() {
    action.user.serial = kUser;
    // The hit and marked lists hold pointers into this vector, so it must not reallocate. A test
    // may therefore have at most four subjects at a time; clearing the vector keeps the room.
    action.subjects.reserve(4);
    // The times are exact binary fractions, so sums of them can be compared with EXPECT_EQ.
    timing.moments[1] = 0.25;
    timing.moments[2] = 1.0;
    timing.moments[3] = 1.5;
    timing.moments[8] = 1.75;
  }

  // The flag decides which pointer list the subject joins: hit subjects play hurt motions, marked
  // ones burn and flinch.
  act::subject_t& AddSubject(std::int32_t unit, bool hit) {
    action.subjects.emplace_back();
    act::subject_t& subject = action.subjects.back();
    subject.serial = unit;
    subject.hit_dir = 6;
    subject.to_area = {3, 4, 4, 5};
    subject.hit_time = kNoHit;
    (hit ? action.hit_subjects : action.marked_subjects).push_back(&subject);
    return subject;
  }

  // A knock-on that reaches the unit `reach` seconds after the part.
  static act::pileup_link_t Link(std::int32_t unit, double reach) {
    act::pileup_link_t link;
    link.first = std::make_shared<act::pileup_t>(act::pre_unit_t{});
    link.first->unit = unit;
    link.reach_time = reach;
    return link;
  }

  std::unique_ptr<act::damage_t> Part(std::int32_t mode, std::int32_t hurt = 0) {
    auto part = NewPart<act::damage_t>();
    part->mode = mode;
    part->hurt = hurt;
    return part;
  }

  // Sorted because handles may be released in another order than they were recorded, and the tests
  // care only about the times.
  std::vector<double> StartsOf(const std::string& command) const {
    std::vector<double> starts;
    for (const auto& played : Commands(command)) starts.push_back(played.start);
    std::sort(starts.begin(), starts.end());
    return starts;
  }
};

// The kind is 11 plus the hurt value held to 0 through 100, so 50 gives 61 and 200 gives 111. The
// limit has to come before the addition, or the largest integer would overflow.
TEST(DamagePartKinds, TheHurtMotionKindIsClamped) {
  struct Case {
    std::int32_t hurt;
    std::uint32_t kind;
  } cases[] = {{0, 11}, {50, 61}, {100, 111}, {200, 111}, {-20, 11},
               {std::numeric_limits<std::int32_t>::max(), 111}, {std::numeric_limits<std::int32_t>::min(), 11}};
  for (const auto& c : cases) EXPECT_EQ(act::hurt_motion_kind(c.hurt), c.kind) << c.hurt;
}

TEST_F(DamagePartTest, AHitTurnsAndHurtsTheUnitWhileTheWindowLasts) {
  AddSubject(kFoe, true);
  // Mode 3 combines flag 1, the hurt motion, with flag 2, the turn towards the hit. Hurt 4 gives
  // motion kind 15.
  Emit(*Part(3, 4), 0.5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"turn", "anime", "release", "release"}));
  const auto turn = Commands("turn");
  EXPECT_EQ(turn[0].numbers[0], 6.0);
  const auto anime = Commands("anime");
  EXPECT_EQ(anime[0].unit, kFoe);
  EXPECT_EQ(anime[0].numbers, (std::vector<double>{15, 1, 1, 0}));  // kind, watched, looped, no keep
  EXPECT_EQ(anime[0].start, 0.5);
  // W = moment 2 - t = 0.5 after the part: the holder and the hurt handle go together.
  EXPECT_EQ(StartsOf("release"), (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(action.subjects[0].reacted, 1);
}

TEST_F(DamagePartTest, TheWindowIsAtLeastHalfASecond) {
  AddSubject(kFoe, true);
  timing.moments[2] = 0.75;  // moment 2 - t = 0.25
  Emit(*Part(1), 0.5);
  // The 0.25 seconds left are raised to 0.5, so both handles go at 0.5 + 0.5 = 1.0.
  EXPECT_EQ(StartsOf("release"), (std::vector<double>{1.0, 1.0}));
  EXPECT_TRUE(Commands("turn").empty());
}

TEST_F(DamagePartTest, ALaterHitHoldsItsHurtMotionLonger) {
  AddSubject(kFoe, true).hit_time = 0.25;  // moment 8 + 0.25 = 2.0 after the part
  Emit(*Part(1), 0.0);
  // The holder goes at the end of the window, 1.0, while the hurt motion lasts until the later hit
  // time has passed.
  EXPECT_EQ(StartsOf("release"), (std::vector<double>{1.0, 2.0}));
}

// The mode is a set of flags: 1 plays the hurt motion, 2 turns the unit and 8 leaves out the death
// motion of a unit that is gone. So 11, which is 8 + 2 + 1, turns and hurts but shows no death.
TEST_F(DamagePartTest, ModesChooseMotionsTurnsAndDeath) {
  struct Case {
    std::int32_t mode;
    std::vector<std::string> names;
  } cases[] = {
      {1, {"anime", "anime", "attach", "release", "release"}},
      {2, {"turn", "anime", "attach", "release"}},  // the death motion is no motion of flag 1
      {9, {"anime", "release", "release"}},  // hurt but no death motion
      {11, {"turn", "anime", "release", "release"}},
  };
  for (const auto& c : cases) {
    Restart();
    action.subjects.clear();
    // These pointers refer to the subjects just cleared, so both lists must be emptied before the
    // next one is added.
    action.hit_subjects.clear();
    AddSubject(kFoe, true).gone = 1;
    Emit(*Part(c.mode), 0.0);
    EXPECT_EQ(Names(), c.names) << c.mode;
  }
  // The death motion is watched by a holder the actor keeps.
  Restart();
  action.subjects.clear();
  action.hit_subjects.clear();
  AddSubject(kFoe, true).gone = 1;
  view.actors[kFoe] = std::make_shared<velkor::Interface::recorded_actor_t>();
  Emit(*Part(1), 0.0);
  const auto animes = Commands("anime");
  ASSERT_EQ(animes.size(), 2u);
  // Kind 6 is the death motion. Its third number is 0 because it plays once, unlike a first hurt
  // motion, which loops.
  EXPECT_EQ(animes[1].numbers, (std::vector<double>{6, 1, 0, 0}));
  EXPECT_EQ(view.actors[kFoe]->attachments.size(), 1u);
}

TEST_F(DamagePartTest, AReactedUnitHurtsUnlooped) {
  AddSubject(kFoe, true).reacted = 1;
  Emit(*Part(1), 0.0);
  EXPECT_EQ(Commands("anime")[0].numbers[2], 0.0);
}

TEST_F(DamagePartTest, AnUnreactiveHitOnlyTurns) {
  AddSubject(kFoe, true).no_react = 1;
  Emit(*Part(3), 0.0);
  // The single release is the holder's, as no hurt motion was started.
  EXPECT_EQ(Names(), (std::vector<std::string>{"turn", "release"}));
}

TEST_F(DamagePartTest, TheUserHurtsPlainlyAndEndsItsHurtAfterTheWindow) {
  AddSubject(kUser, true);
  Emit(*Part(1), 0.5);
  auto names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"anime_plain", "hurt_end", "release"}));
  EXPECT_EQ(Commands("anime_plain")[0].numbers, std::vector<double>{11});
  const auto end = Commands("hurt_end");
  EXPECT_EQ(end[0].numbers, std::vector<double>{0.5});
  // The window is 1.0 - 0.5 = 0.5, so the user's hurt ends at 0.5 + 0.5.
  EXPECT_EQ(end[0].start, 1.0);
}

TEST_F(DamagePartTest, ModeZeroOnlyShowsInactiveSubjectsAgain) {
  AddSubject(kFoe, true).ai_inactive = 1;
  // Either inactive flag is enough to be shown again, and in mode 0 being hit or marked makes no
  // difference. The third subject has neither flag and gets no show.
  AddSubject(kFoe + 1, false).inactive_flag = 1;
  AddSubject(kFoe + 2, false);
  Emit(*Part(0), 0.25);
  EXPECT_EQ(Names(), (std::vector<std::string>{"release", "release", "show", "show"}));
  // Shown at moment 3 - t - 0.25 after the part.
  EXPECT_EQ(StartsOf("show"), (std::vector<double>{1.25, 1.25}));
  // After the part, the owner goes at min(max(moment 3 - 0.25, moment 2), W - 0.075) and the
  // holder at W = 0.75.
  const auto releases = StartsOf("release");
  ASSERT_EQ(releases.size(), 2u);
  // The larger of 1.25 and 1.0 is cut to 0.75 - 0.075 = 0.675, which is 0.925 on the clock. The
  // wait runs frame by frame, so it may end up to one frame late.
  EXPECT_GE(releases[0], 0.25 + 0.675);
  EXPECT_LT(releases[0], 0.25 + 0.675 + act_test::kFrame);
  EXPECT_EQ(releases[1], 0.25 + 0.75);
}

TEST_F(DamagePartTest, NothingWithoutTheSubjectsItsModeNeeds) {
  AddSubject(kFoe, true);
  // The subject stays in the action but on neither pointer list, which is all that mode 3 looks
  // at. Mode 0 goes by the subjects themselves, so those are cleared for the second half.
  action.hit_subjects.clear();
  Emit(*Part(3), 0.0);
  EXPECT_TRUE(Names().empty());
  action.subjects.clear();
  Restart();
  Emit(*Part(0), 0.0);
  EXPECT_TRUE(Names().empty());
}

TEST_F(DamagePartTest, AMarkedSubjectBurnsAndFlinchesAway) {
  struct Case {
    double hit_time;
    double burn;
  } cases[] = {
      {kNoHit, 0.75},   // moment 2 - moment 1
      {0.0, 1.5},       // moment 8 + 0 - moment 1
      {-1.5, 0.625},    // at least 0.625
  };
  // With hit time -1.5 the burn would be 1.75 - 1.5 - 0.25 = 0, which the lower limit raises to
  // 0.625.
  for (const auto& c : cases) {
    Restart();
    action.subjects.clear();
    action.marked_subjects.clear();
    AddSubject(kFoe, false).hit_time = c.hit_time;
    Emit(*Part(3), 0.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"turn", "play_motion", "step", "release"}));
    const auto fire = Commands("play_motion")[0];
    EXPECT_EQ(fire.text, "FIRE");
    EXPECT_EQ(fire.numbers, (std::vector<double>{3, 1, 0}));
    // cell, direction away from the hit, arcs 0 and NaN, go 0.1, back 0.2, length 0.3, duration
    const auto step = Commands("step")[0].numbers;
    EXPECT_EQ(step[0], 3.0);
    EXPECT_EQ(step[1], 4.0);
    // Away from the hit is four eighths round: hit direction 6 gives 2.
    EXPECT_EQ(step[2], 2.0);
    EXPECT_EQ(step[3], 0.0);
    // Since NaN equals nothing, the numbers are checked one at a time and not as a whole vector.
    EXPECT_TRUE(std::isnan(step[4]));
    EXPECT_DOUBLE_EQ(step[5], 0.1);
    EXPECT_DOUBLE_EQ(step[6], 0.2);
    EXPECT_FLOAT_EQ(static_cast<float>(step[7]), 0.3f);
    EXPECT_DOUBLE_EQ(step[9], c.burn) << c.hit_time;
  }
}

TEST_F(DamagePartTest, LinksReactAfterTheirReachAndWidenTheWindow) {
  act::subject_t& subject = AddSubject(kFoe, true);
  subject.links.push_back(Link(kFoe + 1, 0.25));
  subject.links.push_back(Link(kFoe + 2, 0.5));
  subject.links[0].first->hit_dir = 2;
  subject.links[1].first->gone = 1;
  // The window starts at 1.0. The first link needs 0.25 + 1.0 = 1.25, and the second adds its
  // reach of 0.5 to that grown window, giving 1.75.
  Emit(*Part(3), 0.0);
  // W: 1.0, then 0.25 + 1.0, then 0.5 + 1.25; the links react at hit time 0, held to moment 8.
  const auto animes = Commands("anime");
  ASSERT_EQ(animes.size(), 4u);
  EXPECT_EQ(animes[0].unit, kFoe);
  EXPECT_EQ(animes[0].start, 0.0);
  EXPECT_EQ(animes[1].unit, kFoe + 1);
  // The link's reaction waits its reach and a fifteenth of a second, frame by frame.
  EXPECT_GE(animes[1].start, 0.25 + 1.0 / 15.0);
  EXPECT_LT(animes[1].start, 0.25 + 1.0 / 15.0 + act_test::kFrame);
  EXPECT_EQ(animes[2].unit, kFoe + 2);
  EXPECT_EQ(animes[3].numbers[0], 6.0);  // the second pushed unit went down
  // The subject's hurt handle lasts the first window; the holder the grown one.
  EXPECT_EQ(StartsOf("release"), (std::vector<double>{1.0, 1.75, 1.75}));
}

}  // namespace
