/*
 * Emits the parts that fade, scale, darken, shake, animate or turn the camera, and checks which
 * units they reach and when each command starts. The fixture supplies a user and three subjects
 * that differ in hit level and cue source, so modifier bits can tell them apart. Parts that undo
 * their own effect record a second command after a wait, and WaitEnd gives its expected offset.
 * Restart separates the cases, since the assertions count commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/act/motion/screen_parts.h"
#include "battle/stratum/grid.h"
#include "tests/battle/act/part_fixture.h"

namespace {

namespace act = velkor::battle::act;

// The user and subjects bits choose the groups. The marked and hit bits only widen the subjects
// group and have no effect alone.
constexpr std::uint32_t kUserBit = 1u << 21;
constexpr std::uint32_t kSubjectsBit = 1u << 22;
constexpr std::uint32_t kMarkedBit = 1u << 26;
constexpr std::uint32_t kHitBit = 1u << 16;

// A wait on the chains ends on a frame, and never on the frame it starts.
double WaitEnd(double seconds) { return seconds < act_test::kFrame ? act_test::kFrame : seconds; }

class ScreenPartTest : public act_test::PartFixture {
 protected:
  // One subject differs by hit level 2, one by having a cue source, and the third has neither, so
  // each modifier bit adds exactly one recognisable unit.
  ScreenPartTest() {
    action.user.serial = kUser;
    AddSubject(kHit, 2, nullptr);
    // Being static, the int outlives the constructor and its address stays valid in the subject.
    // It is not a real cue_source_t, so a part may test the pointer for null but must not read
    // through it.
    static const int cue_record = 0;
    AddSubject(kMarked, 0, reinterpret_cast<const act::cue_source_t*>(&cue_record));
    AddSubject(kPlain, 1, nullptr);
  }

  act::subject_t& AddSubject(std::int32_t unit, std::int32_t level, const act::cue_source_t* cue_source) {
    act::subject_t& subject = action.subjects.emplace_back();
    subject.serial = unit;
    subject.hit_level = level;
    subject.cue_source = cue_source;
    return subject;
  }

  // Order and repeats are kept, so a unit that receives two commands appears twice.
  std::vector<std::int32_t> UnitsOf(const std::string& command) const {
    std::vector<std::int32_t> units;
    for (const auto& played : Commands(command)) units.push_back(played.unit);
    return units;
  }

  static constexpr std::int32_t kUser = 0x20000001;
  static constexpr std::int32_t kHit = 0x20000002;
  static constexpr std::int32_t kMarked = 0x20000003;
  static constexpr std::int32_t kPlain = 0x20000004;
};

TEST_F(ScreenPartTest, FadesAndScalesChooseTheirUnitsByModifierBits) {
  struct Case {
    // The subjects bit alone leaves out the unit with hit level 2 and the one with a cue source;
    // each joins only with its own bit. A selection that names neither the user nor the subjects
    // falls back to everyone.
    std::uint32_t modifiers;
    std::vector<std::int32_t> units;
  } cases[] = {
      {0, {kUser, kHit, kMarked, kPlain}},
      {kUserBit, {kUser}},
      {kSubjectsBit, {kPlain}},
      {kSubjectsBit | kMarkedBit, {kMarked, kPlain}},
      {kSubjectsBit | kHitBit, {kHit, kPlain}},
      {kUserBit | kSubjectsBit | kHitBit | kMarkedBit, {kUser, kHit, kMarked, kPlain}},
      {kHitBit, {kUser, kHit, kMarked, kPlain}},  // the hit bit alone selects nobody: everyone
  };
  for (const auto& c : cases) {
    Restart();
    Emit(*NewPart<act::alpha_t>(c.modifiers), 0.25);
    EXPECT_EQ(UnitsOf("alpha"), c.units) << std::hex << c.modifiers;
    Restart();
    Emit(*NewPart<act::scale_t>(c.modifiers), 0.25);
    const auto scaled = UnitsOf("scale");
    // Each chosen unit gets two scale commands, one to grow and one to return, so four units give
    // eight.
    EXPECT_EQ(scaled.size(), c.units.size() * 2) << std::hex << c.modifiers;
  }
}

TEST_F(ScreenPartTest, AlphaHandsItsTimesToTheActorsFadeOnTheSecondChain) {
  // The user bit limits the fade to one unit, which is why a single command is expected.
  auto part = NewPart<act::alpha_t>(kUserBit);
  part->alpha = 0.0;
  part->span = 1.0;
  part->fade = 0.2;
  part->recover = 0.3;
  Emit(*part, 0.5);
  const auto faded = Commands("alpha");
  ASSERT_EQ(faded.size(), 1u);
  EXPECT_EQ(faded[0].queue, "B");
  EXPECT_EQ(faded[0].start, 0.5);
  EXPECT_EQ(faded[0].numbers, (std::vector<double>{0.0, 1.0, 0.2, 0.3}));
}

TEST_F(ScreenPartTest, ScaleTimesNegativeAsShareOfSpanAndWaitsNotBelowZero) {
  struct Case {
    // A negative time is a share of the span: -0.5 of 2.0 gives 1.0 s. The shrink starts at the
    // span less the shrink time, measured from the start of the part and not from the end of the
    // growth. For span 1.0 and shrink 1.5 that would be -0.5, so it becomes 0.
    double span, grow, shrink;
    double grow_time, shrink_start, shrink_time;
  } cases[] = {
      {1.0, -0.25, -0.5, 0.25, 0.5, 0.5},
      {1.0, 0.25, 0.5, 0.25, 0.5, 0.5},
      {1.0, 0.0, 1.5, 0.0, 0.0, 1.5},  // the shrink longer than the span waits nothing
      {2.0, -0.5, 0.0, 1.0, 2.0, 0.0},
  };
  for (const auto& c : cases) {
    Restart();
    auto part = NewPart<act::scale_t>(kUserBit);
    part->scale = 1.5f;
    part->span = c.span;
    part->grow = c.grow;
    part->shrink = c.shrink;
    Emit(*part, 0.25);
    const auto scaled = Commands("scale");
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_EQ(scaled[0].numbers, (std::vector<double>{1.5, c.grow_time})) << c.span << " " << c.grow;
    EXPECT_EQ(scaled[0].start, 0.25);
    // The second command always aims at 1.0, the normal size, whatever scale the part asked for.
    EXPECT_EQ(scaled[1].numbers, (std::vector<double>{1.0, c.shrink_time})) << c.span << " " << c.shrink;
    EXPECT_EQ(scaled[1].start, 0.25 + WaitEnd(c.shrink_start)) << c.span << " " << c.shrink;
    EXPECT_EQ(scaled[1].queue, "B");
  }
}

TEST_F(ScreenPartTest, DarknessIsAskedAndWithdrawnAfterItsHold) {
  struct Case {
    // The level asked for is one minus the brightness, so 0.25 gives 0.75.
    double brightness, hold;
    double level;
  } cases[] = {
      {0.5, 0.0, 0.5},   // the defaults withdraw at once
      {1.0, 0.25, 0.0},  // full brightness asks for no darkness
      {0.25, 0.5, 0.75},
  };
  for (const auto& c : cases) {
    Restart();
    auto part = NewPart<act::dark_t>();
    part->brightness = c.brightness;
    part->hold = c.hold;
    Emit(*part, 0.5);
    const auto darkness = Commands("show_dark");
    ASSERT_EQ(darkness.size(), 2u);
    EXPECT_EQ(darkness[0].numbers, (std::vector<double>{c.level, 0.0})) << c.brightness;
    EXPECT_EQ(darkness[0].start, 0.5);
    EXPECT_EQ(darkness[1].numbers, (std::vector<double>{0.0, 0.0}));
    // A hold of 0 still withdraws one frame later, because the wait cannot end on the frame it
    // began.
    EXPECT_EQ(darkness[1].start, 0.5 + WaitEnd(c.hold)) << c.hold;
  }
  EXPECT_EQ(NewPart<act::dark_t>()->brightness, 0.5);
}

TEST_F(ScreenPartTest, ShakeAddsOneCameraEntryAtItsTime) {
  Emit(*NewPart<act::shake_t>(), 0.75);
  const auto shakes = Commands("shake");
  ASSERT_EQ(shakes.size(), 1u);
  EXPECT_EQ(shakes[0].queue, "B");
  EXPECT_EQ(shakes[0].start, 0.75);
  // No field is set here, so both numbers are the part's defaults.
  EXPECT_EQ(shakes[0].numbers, (std::vector<double>{0.5, 0.5}));
}

TEST_F(ScreenPartTest, ValetsFlashInOrderAndMarkTheMotion) {
  // The serials are in descending order, so sorting them on the way would fail the check.
  action.valets = {0x20000031, 0x20000030};
  const act::valets_flash_t part;
  EXPECT_TRUE(part.is_valets_flash());
  Emit(part, 0.25);
  EXPECT_EQ(UnitsOf("valet_flash"), (std::vector<std::int32_t>{0x20000031, 0x20000030}));
  for (const auto& flash : Commands("valet_flash")) EXPECT_EQ(flash.start, 0.25);
}

TEST_F(ScreenPartTest, PassiveMotionIsHeldOnTheUserForItsHold) {
  Emit(*NewPart<act::passive_anime_t>(), 0.25);
  EXPECT_TRUE(commands.empty()) << "motion 0 plays nothing";

  Restart();
  auto part = NewPart<act::passive_anime_t>();
  part->motion = 7;
  part->hold = 0.5;
  Emit(*part, 0.25);
  const auto played = Commands("anime");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].unit, kUser);
  EXPECT_EQ(played[0].start, 0.25);
  EXPECT_EQ(played[0].numbers[0], 7.0);
  EXPECT_EQ(played[0].numbers[1], 1.0) << "watched through a live holder";
  const auto released = Commands("release");
  ASSERT_EQ(released.size(), 1u);
  // The release comes at the start plus the hold, 0.25 + 0.5.
  EXPECT_EQ(released[0].start, 0.75);
}

TEST_F(ScreenPartTest, EndRegardLooksAtTheFirstHudSubjectAndNeedsOne) {
  Emit(act::end_regard_t(), 0.25);
  EXPECT_TRUE(commands.empty());

  Restart();
  // Two subjects qualify, but only the earlier one has a to_area set here, so looking at the later
  // one would give another centre.
  action.subjects[1].side_word = 1;
  action.subjects[1].to_area = {3, 4, 4, 5};
  action.subjects[2].side_word = 1;
  Emit(act::end_regard_t(), 0.25);
  EXPECT_EQ(Names(), (std::vector<std::string>{"end_regard", "look_at"}));
  const auto looked = Commands("look_at");
  ASSERT_EQ(looked.size(), 1u);
  const velkor::battle::world_point_t centre = velkor::battle::rect_center_to_world({3, 4, 4, 5});
  EXPECT_EQ(looked[0].numbers[0], centre.x);
  EXPECT_TRUE(std::isnan(looked[0].numbers[1])) << "the camera keeps its height";
  EXPECT_EQ(looked[0].numbers[2], centre.z);
}

TEST_F(ScreenPartTest, SupportAndPauseBogeyShowNothing) {
  Emit(act::support_t(), 0.25);
  const auto bogey = NewPart<act::pause_bogey_t>();
  // The default span is tiny but not zero, and it is compared exactly.
  EXPECT_EQ(bogey->span, 2.2250738585072014e-308);
  Emit(*bogey, 0.25);
  EXPECT_TRUE(commands.empty());
}

}  // namespace
