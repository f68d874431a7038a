/*
 * Builds the command sequence of one battle action, plays it on a simulated clock and checks which
 * commands come out, when and in what order. The fixture prepares a user, one target and a small
 * motion table; a test adjusts these, and Build hands them to the builder and then steps the
 * view's two drivers frame by frame. Two records come out of that: the puppet view notes the
 * commands it plays, and a probe part inside the motion copies the timing moments the builder
 * worked out. The clock and the noted commands carry over from one Build to the next, so a test
 * that builds repeatedly clears the notes where old ones would count.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/sequence/action_sequence.h"
#include "battle/act/motion/motion.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "battle_records/battle_links.h"
#include "tests/battle/act/play_fixture.h"

namespace {

namespace act = velkor::battle::act;
using act_test::kFrame;

constexpr std::int32_t kUser = 0x20000001;
constexpr std::int32_t kTarget = 0x20000002;
constexpr std::int32_t kSecond = 0x20000003;
constexpr std::int32_t kRace = 0x21000010;
constexpr std::uint32_t kAttack = 0x23000001;
constexpr std::uint32_t kObject = 0x23000005;
constexpr std::uint32_t kFlown = 0x23000003;

// A noted command with its text and numbers.
struct noted_t {
  std::string queue, command, text;
  std::int32_t unit = 0;
  // View clock when the command played, not time since the action began; subtract ChainStart() to
  // compare it with a moment.
  double start = 0.0;
  std::vector<double> numbers;
};

// The recording view with a puppet table of key times: by unit for units with an actor, by race
// for the others.
class puppet_view_t : public act_test::timed_view_t {
 public:
  explicit puppet_view_t(velkor::advancer::container_t& advancers) : timed_view_t(advancers) {
    // The callback captures this, so the view must stay where it was constructed; the fixture
    // holds it as a plain member.
    on_played = [this](const velkor::Interface::played_command_t& command, const velkor::driver::node_t& node) {
      note(command.operation, command.serial, node);
      // A named motion is noted as "play_motion" with the name as its text.
      const std::size_t colon = command.operation.find(':');
      // Without a colon, find gives npos and substr(0, npos) keeps the whole operation, so
      // ordinary commands pass through unchanged.
      const std::string operation = command.operation.substr(0, colon);
      const std::string text = colon == std::string::npos ? command.text : command.operation.substr(colon + 1);
      noted.push_back({queue_of(node), operation, text, command.serial, now, command.numbers});
    };
  }

  std::array<double, 5> motion_times(std::int32_t serial, const std::string& motion) override {
    const auto found = unit_times.find({serial, motion});
    // An unknown unit or motion name yields five zeros instead of a failure, so a misspelt name in
    // a test shows up as zero moments.
    return found != unit_times.end() ? found->second : std::array<double, 5>{};
  }
  std::array<double, 5> race_motion_times(std::int32_t race, const std::string& motion) override {
    const auto found = race_times.find({race, motion});
    return found != race_times.end() ? found->second : std::array<double, 5>{};
  }
  bool has_actor(std::int32_t serial) override { return actors.count(serial) != 0; }
  command_t play_motion(where_t& where, std::int32_t serial, const std::string& name, std::int32_t kind, bool loop,
                        double until, std::weak_ptr<const void>) override {
    // The name travels inside the operation string, as in "play_motion:THROW", and on_played
    // splits it off again; the numbers are kind, loop flag and end time, in that order.
    const std::string operation = "play_motion:" + name;
    return callback(where, operation.c_str(), serial, {static_cast<double>(kind), loop ? 1.0 : 0.0, until}, {});
  }

  std::map<std::pair<std::int32_t, std::string>, std::array<double, 5>> unit_times, race_times;
  std::set<std::int32_t> actors{kUser, kTarget, kSecond};
  std::vector<noted_t> noted;
};

// Keeps the timing record the motion's parts were emitted with.
class timing_probe_t : public act::part_t {
 public:
  // The record is shared with the fixture, so the test can read it after the build; each emit
  // overwrites it, and a build that emits no probe leaves the previous values standing.
  explicit timing_probe_t(std::shared_ptr<act::timing_t> seen) : seen_(std::move(seen)) {}
  bool has_timing() const override { return true; }
  void emit(const act::anchor_nodes_t&, act::runner_t&, act::action_t&, double, const act::timing_t& timing,
            const act::motion_t&, bool) const override {
    *seen_ = timing;
  }

 private:
  std::shared_ptr<act::timing_t> seen_;
};

class ActionSequenceTest : public ::testing::Test {
 protected:
  // The battle links and the warp counter are global, so the links are saved here for TearDown to
  // put back and the counter starts from zero.
  void SetUp() override {
    saved_links_ = velkor::battle::battle_links();
    act::warp_counter() = 0;
    action_.user.serial = kUser;
    action_.user.kind = kRace;
    action_.user.area = action_.user.to_area = {2, 2, 3, 3};
    action_.user.direction = 2;
    action_.motion_key = static_cast<std::int32_t>(kAttack);
    act::subject_t& target = action_.subjects.emplace_back();
    target.serial = kTarget;
    target.area = target.to_area = {3, 2, 4, 3};
    target.hit_level = 2;
    // These key times are all whole eighths, which doubles hold exactly, so the tests can compare
    // the resulting moments with EXPECT_EQ.
    view_.unit_times[{kUser, "ATTACK1"}] = {0.125, 0.375, 0.5, 0.75, 1.0};
    AddMotion(kAttack, "ATTACK1");
  }
  void TearDown() override { velkor::battle::install_battle_links(saved_links_); }

  // A motion whose only part notes the timing record it is emitted with.
  void AddMotion(std::uint32_t id, const char* name) {
    // The second part of the key is 0 rather than the user's kRace, so the tests count on the
    // builder accepting such an entry for that user.
    act::motion_t& motion = motions_[act::motion_key(id, 0)];
    motion.name = name;
    motion.has_timing = true;
    motion.parts[0x100][0.0].push_back(std::make_shared<timing_probe_t>(seen_));
  }

  void Build() {
    {
      act::runner_t runner(&view_);
      act::build_action_sequence(action_, runner, motions_);
      // The runner is gone before the drive starts, so its stoppers are copied out here. Each
      // build replaces both, and a build that makes no user stopper leaves user_stopper_ null.
      step_stopper_ = runner.step_stopper;
      user_stopper_ = runner.user_stopper;
    }
    Drive(8.0);
  }

  // The limit is an absolute clock value: view_.now is not rewound here, so several builds in one
  // test share the same 8 seconds. It also ends a sequence that would otherwise never finish.
  void Drive(double limit) {
    while (view_.now < limit) {
      view_.now += kFrame;
      // Both drivers are stepped before either result is tested; joining the calls with || would
      // leave the second one standing still while the first is busy.
      const bool first = view_.first_driver().drive(kFrame);
      const bool second = view_.second_driver().drive(kFrame);
      if (!first && !second) break;
    }
  }

  std::vector<noted_t> Only(const std::string& command) const {
    std::vector<noted_t> out;
    for (const noted_t& noted : view_.noted)
      if (noted.command == command) out.push_back(noted);
    return out;
  }
  // When the chains started: the user's turn stands at their start.
  double ChainStart() const { return Only("turn").at(0).start; }

  // Declared before view_, which is constructed from it and must be destroyed first.
  velkor::advancer::container_t advancers_;
  puppet_view_t view_{advancers_};
  act::action_t action_;
  act::motion_map_t motions_;
  std::shared_ptr<act::timing_t> seen_ = std::make_shared<act::timing_t>();
  std::shared_ptr<velkor::driver::stopper_t> step_stopper_, user_stopper_;
  velkor::battle::battle_links_t saved_links_;
};

TEST_F(ActionSequenceTest, TheTimingRecordFollowsTheKeyTimesAndTheMomentTwoRules) {
  // With this direction nextafter gives the smallest double above 0.5, the least step that puts
  // moment 2 after moment 1.
  const double up = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::array<double, 5> keys;
    std::uint8_t flags;
    // The m9 values fit the third key time minus the second, as given and not below zero: 0.5 -
    // 0.375 = 0.125, and 1.25 - 0.25 = 1.0 even where moment 2 itself is lowered to 0.75, while
    // 0.25 - 0.5 ends at 0.0.
    double m2, m6, m9;
  } cases[] = {
      {"plain", {0.125, 0.375, 0.5, 0.75, 1.0}, 0, 0.5, 0.5, 0.125},
      {"moment 2 lowered to 3", {0.0, 0.25, 1.25, 0.75, 1.0}, 0, 0.75, 0.75, 1.0},
      {"kept with flag bit 1", {0.0, 0.25, 1.25, 0.75, 1.0}, 0x02, 1.25, 1.25, 1.0},
      {"raised above moment 1", {0.0, 0.5, 0.25, 0.75, 1.0}, 0, std::nextafter(0.5, up), std::nextafter(0.5, up), 0.0},
  };
  for (const Case& c : cases) {
    view_.unit_times[{kUser, "ATTACK1"}] = c.keys;
    action_.flags = c.flags;
    Build();
    const auto& m = seen_->moments;
    EXPECT_EQ(m[0], c.keys[0]) << c.name;
    EXPECT_EQ(m[1], c.keys[1]) << c.name;
    EXPECT_EQ(m[2], c.m2) << c.name;
    EXPECT_EQ(m[3], c.keys[3]) << c.name;
    EXPECT_EQ(m[6], c.m6) << c.name;
    EXPECT_EQ(m[7], c.m2) << c.name;
    EXPECT_EQ(m[8], c.keys[3]) << c.name;
    EXPECT_EQ(m[9], c.m9) << c.name;
  }
}

TEST_F(ActionSequenceTest, AnObjectMotionLeadsTheTimingByItsFlight) {
  AddMotion(kFlown, "THROW");
  view_.unit_times[{kUser, "THROW"}] = {0.25, 0.5, 0.75, 1.0, 1.0};
  struct Case {
    float count;
    double lead;
  } cases[] = {{1.0f, 0.17}, {9.0f, std::pow(8.0, 2.0 / 3.0) * 0.25 + 0.17}};
  // The lead is (count - 1)^(2/3) * step_time + 0.17. A count of 1 leaves only 0.17; a count of 9
  // gives 4 * 0.25 + 0.17 = 1.17.
  for (const Case& c : cases) {
    auto move = std::make_shared<act::move_record_t>();
    move->count = c.count;
    move->step_time = 0.25f;
    move->outcome = 1;
    action_.move = move;
    Build();
    const auto& m = seen_->moments;
    EXPECT_EQ(m[5], 0.25) << c.count;
    EXPECT_EQ(m[10], c.lead) << c.count;
    EXPECT_EQ(m[0], 0.25 + c.lead) << c.count;
    EXPECT_EQ(m[1], 0.25 + c.lead) << c.count;
    // Moment 3 may not fall to or before moment 0. With a count of 1, moment 0 is 0.42 and 1.0
    // stands; with a count of 9 it is about 1.42, so moment 3 becomes the next double above it.
    EXPECT_EQ(m[3], std::max(m[0] + 2.220446049250313e-16, 1.0)) << c.count;
    EXPECT_EQ(m[8], m[3]) << c.count;
    // Moment 2 sits just above moment 1, and moment 7 counts it from moment 5.
    EXPECT_EQ(m[2], std::nextafter(m[1], 2.0)) << c.count;
    EXPECT_EQ(m[7], m[2] - m[1] + m[5]) << c.count;
    ASSERT_FALSE(Only("play_motion").empty());
    EXPECT_EQ(Only("play_motion").back().text, "THROW");
  }
}

TEST_F(ActionSequenceTest, AMoveWithoutObjectMotionKeepsTheBaseTiming) {
  auto move = std::make_shared<act::move_record_t>();
  move->count = 9.0f;
  move->step_time = 0.25f;
  action_.move = move;
  Build();
  EXPECT_EQ(seen_->moments[0], 0.125);
  EXPECT_EQ(seen_->moments[10], 0.0);
}

TEST_F(ActionSequenceTest, FallBacksForAMissingMotionActorOrName) {
  // No motion in the table: "ATTACK0" with the race's key times, as the unit has no actor.
  motions_.clear();
  // Without an actor the key times are asked for by race, so only the race_times entry below can
  // supply the expected 0.625.
  view_.actors.erase(kUser);
  view_.race_times[{kRace, "ATTACK0"}] = {0.0, 0.25, 0.5, 0.625, 0.75};
  Build();
  auto motions = Only("play_motion");
  ASSERT_EQ(motions.size(), 1u);
  EXPECT_EQ(motions[0].text, "ATTACK0");
  EXPECT_EQ(motions[0].numbers, (std::vector<double>{3.0, 0.0, 0.625}));
  EXPECT_EQ(action_.motion_serial, 0) << "no motion found, no serial";

  // A motion without a name plays no animation.
  view_.noted.clear();
  motions_[act::motion_key(kAttack, 0)].name = "";
  Build();
  EXPECT_TRUE(Only("play_motion").empty());
  EXPECT_NE(action_.motion_serial, 0);
}

// No table entry is added for this key, so the sound cannot come from a motion's parts.
TEST_F(ActionSequenceTest, TheObjectMotionKeyTurnsNobodyAndSoundsAtMomentFive) {
  action_.motion_key = static_cast<std::int32_t>(kObject);
  Build();
  EXPECT_TRUE(Only("turn").empty());
  std::vector<noted_t> sounds = Only("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].text, "ef014");
  EXPECT_EQ(sounds[0].queue, "A");
}

TEST_F(ActionSequenceTest, TheSkipGuardHoldsUntilAfterTheBlowUnlessSkippingIsAllowed) {
  Build();
  ASSERT_EQ(Only("observe").size(), 1u);
  EXPECT_EQ(Only("observe")[0].numbers, std::vector<double>{1.0});

  struct Case {
    bool skip_always;
    std::uint8_t skill_byte;
  } quiet[] = {{true, 0}, {false, 0x10}};
  for (const Case& c : quiet) {
    view_.noted.clear();
    // Starting from saved_links_ each time keeps the first case's override out of the second, so
    // each way of allowing the skip is tested alone.
    velkor::battle::battle_links_t links = saved_links_;
    // The case is captured by value because the installed link stays in place until TearDown,
    // after this test's locals are gone.
    links.skip_always = [c] { return c.skip_always; };
    velkor::battle::install_battle_links(links);
    reinterpret_cast<std::uint8_t*>(&action_.skill)[0x4D] = c.skill_byte;
    Build();
    EXPECT_TRUE(Only("observe").empty()) << c.skip_always;
  }
}

TEST_F(ActionSequenceTest, ExtraTimeIsReleasedAfterMomentEight) {
  action_.extra_time = 1.5;
  Build();
  // The releases: the side start, the action token at moment 8, the skip guard and the extra time.
  std::vector<noted_t> releases = Only("release");
  ASSERT_FALSE(releases.empty());
  // Moment 8 is ATTACK1's fourth key time, 0.75, so the last release is due 2.25 after the chain
  // start; commands play on whole frames, hence the tolerance of two.
  EXPECT_NEAR(releases.back().start - ChainStart(), 0.75 + 1.5, 2 * kFrame);
}

TEST_F(ActionSequenceTest, DownedHudUnitsFallOneAfterTheOther) {
  action_.subjects[0].side_word = 1;
  action_.subjects[0].gone = 1;
  act::subject_t& second = action_.subjects.emplace_back();
  second.serial = kSecond;
  second.side_word = 1;
  second.gone = 1;
  second.hit_level = 2;
  Build();
  ASSERT_EQ(action_.fates.size(), 2u);
  std::vector<std::pair<std::string, std::int32_t>> falls;
  for (const noted_t& noted : view_.noted)
    if (noted.command == "anime" || noted.command == "attach") falls.emplace_back(noted.command, noted.unit);
  // The notes are in playing order, so the first unit's attach standing before the second's anime
  // shows that the falls do not overlap.
  EXPECT_EQ(falls, (std::vector<std::pair<std::string, std::int32_t>>{
                       {"anime", kTarget}, {"attach", kTarget}, {"anime", kSecond}, {"attach", kSecond}}));
  EXPECT_EQ(Only("anime").at(0).numbers.at(0), 7.0);
}

TEST_F(ActionSequenceTest, AnActionWithoutDownedUnitsMakesNoFall) {
  Build();
  EXPECT_TRUE(action_.fates.empty());
  EXPECT_TRUE(Only("anime").empty());
}

TEST_F(ActionSequenceTest, TheStoppersWatchEveryUnitAndTheEnd) {
  act::subject_t& second = action_.subjects.emplace_back();
  second.serial = kSecond;
  // Only the low byte of this word decides on the user stopper: 0x10 makes one, while 0x100 below
  // leaves that byte zero.
  action_.user.side_word = 0x10;
  Build();
  ASSERT_NE(step_stopper_, nullptr);
  EXPECT_EQ(step_stopper_->watched.size(), 4u) << "the user, two subjects and the release at moment 8";
  ASSERT_NE(user_stopper_, nullptr);
  EXPECT_EQ(user_stopper_->watched.size(), 1u);
  std::vector<std::int32_t> waited;
  for (const velkor::Interface::played_command_t& played : view_.play_log)
    if (played.operation == "unit_wait") waited.push_back(played.serial);
  EXPECT_EQ(waited, (std::vector<std::int32_t>{kUser, kTarget, kSecond}));

  // A user whose traits low byte is clear makes no user stopper.
  action_.user.side_word = 0x100;
  Build();
  EXPECT_EQ(user_stopper_, nullptr);
}

TEST_F(ActionSequenceTest, LateHitsAreWaitedForWhenMomentTwoPassesMomentEight) {
  // This flag keeps moment 2 at 1.25, past moment 8 at 0.75. Without it moment 2 would be lowered
  // to 0.75 and no hit would come late.
  action_.flags = 0x02;
  view_.unit_times[{kUser, "ATTACK1"}] = {0.0, 0.25, 1.25, 0.75, 1.0};
  Build();
  ASSERT_NE(step_stopper_, nullptr);
  EXPECT_EQ(step_stopper_->watched.size(), 5u) << "two unit waits, the end release, the late hit and its release";
}

TEST_F(ActionSequenceTest, PresentingAloneClosesTheRunnersRegard) {
  action_.user.side_word = 0x200;
  reinterpret_cast<std::uint8_t*>(&action_.skill)[0x56] = 0x02;
  action_.frame_camera = 0;
  // present_action takes the view instead of a runner, so Build is bypassed and the test has to
  // drive the queues itself.
  act::present_action(&view_, action_);
  Drive(8.0);
  // The builder's own end of regard, then the runner's closing one looking back at the focus.
  EXPECT_EQ(Only("end_regard").size(), 2u);
  EXPECT_EQ(Only("look_at").size(), 1u);
}

TEST(ActionCounters, TheWarpCounterResetsWithoutAWarp) {
  velkor::advancer::container_t advancers;
  act_test::timed_view_t view(advancers);
  // Starts from a nonzero value so that the final zero can only come from the call; nothing is
  // driven, so the reset happens while the action is being presented.
  act::warp_counter() = 5;
  act::action_t action;
  action.user.serial = kUser;
  act::present_action(&view, action);
  EXPECT_EQ(act::warp_counter(), 0);
}

}  // namespace
