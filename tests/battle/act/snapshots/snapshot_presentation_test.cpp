// A snapshot's own presentation on an action's chains of the recording view: its HP change, its
// gauges, the miss mark and the effect over the area-effect units.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/sequence/action_handovers.h"
#include "battle/act/snapshots/hp_ex.h"
#include "battle/act/snapshots/pre_unit.h"
#include "tests/battle/act/suborder_chains_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

constexpr std::int32_t kSubject = 21;
// The pop_hp_number lines repeat these four values in this order, first corner and then far
// corner, which shows where a number was placed.
constexpr velkor::battle::grid_rect_t kArea{4, 5, 5, 6};

// Moment i is at 1 + i / 2 seconds: moment 0 at 1.0, moment 6 at 4.0.
class SnapshotPresentationTest : public act_test::SuborderChainsTest {
 protected:
  // The subject's two areas are equal, so it counts as not having moved. The user gets another
  // serial and area, so its commands cannot be mistaken for the subject's.
  SnapshotPresentationTest() {
    act::subject_t subject;
    subject.serial = kSubject;
    subject.area = subject.to_area = kArea;
    action.subjects.push_back(subject);
    action.user.serial = 3;
    action.user.area = action.user.to_area = {1, 1, 2, 2};
  }

  act::subject_t& Subject() { return action.subjects[0]; }

  // Anchors are kept by their time, so those of an earlier case must go or the next case would
  // find them again. The start nodes stay; a case that needs new chains calls Fresh instead.
  void Reset() {
    view.play_log.clear();
    chains.second.anchors.clear();
  }

  // The result says whether the snapshot presented something of its own. A miss mark does not
  // count, so it comes with false.
  bool Push(act::subject_t& snapshot) { return act::push_timing(view, chains, timing, action, snapshot); }

  // Each command but the waits: operation, unit, numbers and the wait before it.
  std::vector<std::string> Played() {
    Start();
    // Numbers are cut to five characters and waits to four, without rounding: -6.000000 becomes
    // "-6.00" and a wait of 0.016667 becomes "0.01". Expected strings have to be cut the same way.
    return PlayedAfterWaits([](const played_command_t& command, double wait) {
      std::string line = command.operation + " " + std::to_string(command.serial);
      for (double number : command.numbers) line += " " + std::to_string(number).substr(0, 5);
      return line + " @" + std::to_string(wait).substr(0, 4);
    });
  }

  act::action_t action;
};

TEST_F(SnapshotPresentationTest, AHitShowsItsGaugeFooterAndNumberAtMomentSix) {
  act::subject_t& subject = Subject();
  subject.side_word = 1;
  subject.hit_level = 2;
  // Read as 4 HP left of 20 after a change of -6 from 10. The gauge and footer take the 4 and the
  // 20, the popped number takes the -6.
  subject.hp = {true, 4.0, false, 20.0, -6.0, 10.0, false};
  EXPECT_TRUE(Push(subject));
  EXPECT_EQ(Played(), (std::vector<std::string>{"show_pc_hp 0 4.000 20.00 0.000 @4.00",
                                                "footer_hp 21 0.000 20.00 4.000 @4.00",
                                                "pop_hp_number 21 4.000 5.000 5.000 6.000 -6.00 0.000 @4.00"}));
}

// What the subject shows after its HP change waits behind the change's number, not beside it.
TEST_F(SnapshotPresentationTest, TheGaugesOfAHitFollowItsNumberBehindAWait) {
  act::subject_t& subject = Subject();
  subject.side_word = 1;
  subject.hit_level = 2;
  subject.hp = {true, 4.0, false, 20.0, -6.0, 10.0, false};
  // The gauge went from 5 to 8 of 30, a change of 3. Its command shows the new value and the
  // maximum.
  subject.gauges.groups[0] = {5, 8, 30, 3};
  EXPECT_TRUE(Push(subject));
  EXPECT_EQ(Played(), (std::vector<std::string>{"show_pc_hp 0 4.000 20.00 0.000 @4.00",
                                                "footer_hp 21 0.000 20.00 4.000 @4.00",
                                                "pop_hp_number 21 4.000 5.000 5.000 6.000 -6.00 0.000 @4.00",
                                                "show_mp 0 8.000 30.00 @0.00"}));
}

// The span from moment 0 to moment 6 is 3 seconds. Flag 0x20 moves the change back by all of it to
// 1.0, 0x40 by half to 2.5 and 0x80 by a quarter to 3.25.
TEST_F(SnapshotPresentationTest, TheSkillsTimingFlagsMoveTheChangeTowardMomentZero) {
  const struct {
    std::uint8_t flags;
    double at;
  } cases[] = {{0x20, 1.0}, {0x40, 2.5}, {0x80, 3.25}, {0x00, 4.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Reset();
    action.skill.flags_83 = c.flags;
    Subject().hp = {true, 9.0, false, 20.0, -1.0, 10.0, false};
    Push(Subject());
    // The chain keeps its wait anchors by time, so finding one at the expected second proves the
    // moment without playing anything.
    EXPECT_EQ(chains.second.anchors.count(c.at), 1u);
  }
}

TEST_F(SnapshotPresentationTest, ASubjectNothingReachedShowsTheMissMarkUnlessSilent) {
  // No HP change is set, so the subject counts as missed. Direction 4 gives the mark its height of
  // 1.0, and the first two numbers are the corner of the area.
  Subject().hit_dir = 4;
  EXPECT_FALSE(Push(Subject()));
  EXPECT_EQ(Played(), (std::vector<std::string>{"pop_miss 21 4.000 5.000 1.000 @4.00"})) << "from behind: 1.0";

  Reset();
  Subject().silent = 1;
  EXPECT_FALSE(Push(Subject()));
  EXPECT_TRUE(Played().empty());

  Reset();
  Subject().silent = 0;
  Subject().side_word = 1;
  // The gauge is the first thing shown here, so it sits at moment 6 itself, unlike the gauge
  // behind a popped number, which follows a further wait.
  Subject().gauges.groups[0] = {5, 8, 30, 3};
  EXPECT_TRUE(Push(Subject())) << "a changed gauge counts as an effect";
  EXPECT_EQ(Played(), (std::vector<std::string>{"show_mp 0 8.000 30.00 @4.00"}));
}

// hp_value pops 0.4 seconds in, apart from the HP change at moment 6. When both are set, the
// change's number is reduced by the value: 6.0 less 6.2 is -0.2, too small to pop a second number.
TEST_F(SnapshotPresentationTest, AValueShownOnItsOwnIsAPresentationWithoutTheMissMark) {
  Subject().hp_value = 12.0;
  EXPECT_TRUE(Push(Subject()));
  EXPECT_EQ(Played(), (std::vector<std::string>{"pop_hp_number 21 4.000 5.000 5.000 6.000 12.00 0.000 @0.40"}));

  Reset();
  Subject().hp = {true, 10.0, false, 20.0, 6.0, 4.0, false};
  Subject().hp_value = 6.2;
  EXPECT_TRUE(Push(Subject()));
  // The HP change may still update other displays, so only the last command is compared.
  EXPECT_EQ(Played().back(), "pop_hp_number 21 4.000 5.000 5.000 6.000 6.200 0.000 @0.40")
      << "the number less the value is under half a point: only the value pops";
}

// Side word 2 selects show_valet_hp, which carries the unit's serial, where side word 1 gave
// show_pc_hp with serial 0. With hp.set false the user returns false like a missed subject, but
// plays nothing.
TEST_F(SnapshotPresentationTest, TheUserShowsOnlyItsHpChange) {
  action.user.hp = {true, 7.0, false, 10.0, 2.0, 5.0, false};
  action.user.side_word = 2;
  EXPECT_TRUE(Push(action.user));
  EXPECT_EQ(Played(), (std::vector<std::string>{"show_valet_hp 3 7.000 10.00 @4.00",
                                                "footer_hp 3 0.000 10.00 7.000 @4.00",
                                                "pop_hp_number 3 1.000 1.000 2.000 2.000 2.000 0.000 @4.00"}));
  Reset();
  action.user.hp.set = false;
  EXPECT_FALSE(Push(action.user)) << "no miss mark for the user";
  EXPECT_TRUE(Played().empty());
}

// A pushed unit that lost 3 of its 12 HP, standing at `from` and ending at `to`.
std::shared_ptr<act::pileup_t> Pushed(std::int32_t unit, const velkor::battle::grid_rect_t& from,
                                      const velkor::battle::grid_rect_t& to, std::int32_t facing) {
  act::pre_unit_t snapshot;
  snapshot.unit = unit;
  snapshot.facing = facing;
  auto pileup = std::make_shared<act::pileup_t>(snapshot);
  pileup->from_area = from;
  pileup->to_area = to;
  // Before 12, after 9, maximum 12 and change -3: every pushed unit pops -3.00, so the tests tell
  // them apart by unit and area.
  act::record_hp_change(pileup->hp, 12.0, 9.0, 12.0, -3.0, 0);
  return pileup;
}

// The subject's own pile-up and a link's first unit are shown where they ended, or one step back
// if they did not move: unit 31 faces east at x 8 and is shown at x 7. A link's second unit is
// shown where it stood, so unit 34 stays at its old cell although it moved, and unit 32 gets no
// step back.
TEST_F(SnapshotPresentationTest, PileUpsShowBeforeTheSubjectWhereEachUnitWasPushed) {
  Subject().hp = {true, 4.0, false, 20.0, -6.0, 10.0, false};
  Subject().pileup = Pushed(30, {6, 5, 7, 6}, {7, 5, 8, 6}, 2);
  act::pileup_link_t blocked;
  blocked.first = Pushed(31, {8, 5, 9, 6}, {8, 5, 9, 6}, 2);  // did not move: one step back from facing east
  blocked.second = Pushed(32, {9, 5, 10, 6}, {9, 5, 10, 6}, 2);
  blocked.delay = 0.25;
  Subject().links.push_back(blocked);
  act::pileup_link_t unmoved_twin;
  unmoved_twin.first = Pushed(33, {2, 2, 3, 3}, {2, 2, 3, 3}, 9);  // no facing: stays
  // Without an HP record the unit has nothing to pop, which leaves five numbers for the five
  // remaining units.
  unmoved_twin.first->hp.reset();
  unmoved_twin.second = Pushed(34, {3, 3, 4, 4}, {3, 4, 4, 5}, 0);
  Subject().links.push_back(unmoved_twin);

  EXPECT_TRUE(Push(Subject()));
  std::vector<std::string> numbers;
  for (const std::string& line : Played())
    if (line.rfind("pop_hp_number", 0) == 0) numbers.push_back(line.substr(0, line.find(" @")));
  ASSERT_EQ(numbers.size(), 5u) << "a pile-up without an HP change shows nothing";
  // The order is checked before sorting. After that only the set of numbers matters, because the
  // order among the pile-ups is not fixed here.
  EXPECT_EQ(numbers.back(), "pop_hp_number 21 4.000 5.000 5.000 6.000 -6.00 0.000") << "the subject comes last";
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{
                         "pop_hp_number 21 4.000 5.000 5.000 6.000 -6.00 0.000",
                         "pop_hp_number 30 7.000 5.000 8.000 6.000 -3.00 0.000",  // where it ended
                         "pop_hp_number 31 7.000 5.000 8.000 6.000 -3.00 0.000",  // a step behind, east
                         "pop_hp_number 32 9.000 5.000 10.00 6.000 -3.00 0.000",
                         "pop_hp_number 34 3.000 3.000 4.000 4.000 -3.00 0.000",  // where it stood
                     }));
}

// For the subject's own unit the wait is the delay plus 0.05, but at least one frame: 0.25 gives
// 0.30, and -0.2 gives 1/60, printed as 0.01. Another unit adds no wait for a delay of 0 or less,
// so the last wait before its number is the one to moment 6. With 0.25 that short wait is the last
// one.
TEST_F(SnapshotPresentationTest, APileUpOfTheSubjectsOwnUnitWaitsAFrameAndMoreThanTheOthers) {
  const struct {
    std::int32_t unit;
    double delay;
    std::string at;
  } cases[] = {{kSubject, 0.0, "@0.05"}, {kSubject, -0.2, "@0.01"}, {kSubject, 0.25, "@0.30"},
               {40, 0.0, "@4.00"},       {40, -0.2, "@4.00"},       {40, 0.25, "@0.25"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(c.delay));
    // Each case needs chains that have not run yet, because Played starts them.
    Fresh();
    Subject().links.clear();
    act::pileup_link_t link;
    link.first = Pushed(c.unit, {6, 5, 7, 6}, {7, 5, 8, 6}, 2);
    link.delay = c.delay;
    Subject().links.push_back(link);
    Push(Subject());
    std::string number;
    // The pushed unit ends at x 7, so "21 7" picks its number and leaves out anything shown at the
    // subject's own place at x 4.
    for (const std::string& line : Played())
      if (line.rfind("pop_hp_number 40", 0) == 0 || line.rfind("pop_hp_number 21 7", 0) == 0) number = line;
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(number.substr(number.size() - c.at.size()), c.at) << number;
  }
}

TEST_F(SnapshotPresentationTest, TheAreaEffectPlaysOverEveryListedUnitWithItsOwnArea) {
  // The map is ordered by unit, so unit 5 comes before unit 9 whatever the order written here.
  // Each unit contributes its number and the first corner of its area: 5, 6, 6 and then 9, 1, 2.
  // The wait of -1.0 stands for a command with no wait before it.
  const std::map<std::int32_t, std::array<std::int32_t, 4>> units{{9, {1, 2, 3, 4}}, {5, {6, 6, 7, 7}}};
  act::play_effect_on_units(view, chains.second.start, 80, kArea, units);
  EXPECT_EQ(Played(), (std::vector<std::string>{"effect_over_units 0 80.00 5.000 6.000 6.000 9.000 1.000 2.000 @-1.0"}));
}

}  // namespace
