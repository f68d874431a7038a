// The actor orders played on the recording view under a fake clock: a unit's entry where it stood
// when the order was made, its removal with and without a fade, its new look, its death pose, the
// mirror flash, and the orders that only hand their values to one actor command.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/runner.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "tests/battle/act/play_fixture.h"
#include "tests/battle/test_unit.h"

namespace {

namespace act = velkor::battle::act;
using velkor::battle::grid_rect_t;
using velkor::Interface::played_command_t;

constexpr std::int32_t kUnit = 0x20000009;
// The clock moves in whole frames, so a start may fall slightly after its exact second; two frames
// are allowed for that.
constexpr double kSlack = 2 * act_test::kFrame;

class ActorOrderTest : public act_test::PlayFixture {
 protected:
  // Gives the start of the first such command, or -1.0 when none was played. No test expects a
  // negative start, so a missing command fails the comparison instead of passing as one at time
  // zero.
  double StartOf(const std::string& command) const {
    const std::vector<act_test::played_t> found = Only(command);
    return found.empty() ? -1.0 : found.front().start;
  }
};

// Zero, a negative fade and NaN all erase at once with no hide. NaN is in the table because it
// compares false with everything: a check written as "fade <= 0" would let it through to the
// fading path. A fade of 0.5 hides first and erases at 0.5.
TEST_F(ActorOrderTest, ARemovalFadesForItsSecondsThenErasesOrErasesAtOnce) {
  struct Case {
    double fade;
    double erased;
    bool hides;
  };
  for (const Case& c : {Case{0.0, 0.0, false}, Case{-1.0, 0.0, false},
                        Case{std::numeric_limits<double>::quiet_NaN(), 0.0, false}, Case{0.5, 0.5, true}}) {
    SCOPED_TRACE(c.fade);
    // The clock and both logs go back to empty, so the starts count from zero and the counts below
    // belong to this case.
    view.now = 0.0;
    view.played.clear();
    view.play_log.clear();
    auto order = std::make_shared<act::del_unit_actor_t>(kUnit);
    order->fade = c.fade;
    Play({order});
    EXPECT_NEAR(StartOf("erase_actor"), c.erased, kSlack);
    const std::vector<played_command_t> hides = Logged("hide");
    // An ASSERT, since hides[0] is read further down and must exist.
    ASSERT_EQ(hides.size(), c.hides ? 1u : 0u);
    if (!c.hides) continue;
    // A live owner, a fade of the order's seconds, order -1, to full transparency.
    EXPECT_EQ(hides[0].numbers, (std::vector<double>{1.0, 0.5, 0.0, -1.0, 0.0}));
    EXPECT_NEAR(StartOf("release"), 0.5, kSlack) << "the owner goes right after the erase";
  }
}

// The order is made while the unit stands at {2, 3, 3, 4} facing 6, and the unit moves before it
// is played. The entry effect must appear at 2, 3, while the unit itself keeps its newer place.
// Flag 1 adds the fall from height 10 with effect 41; flag 0 plays no effect.
TEST_F(ActorOrderTest, AnEntryIsBuiltAtTheRecordedPlaceAndLeavesTheUnitAsItStands) {
  const velkor::info::unitinf_t info = battle_test::UnitInfo(0x21000001, 1);
  std::int32_t counter = 0x20000000;
  auto unit = battle_test::MakeUnit(nullptr, info, {2, 3}, counter);
  unit->size = 1;
  unit->area = {2, 3, 3, 4};
  unit->dir = 6;
  for (const std::int32_t flag : {1, 0}) {
    SCOPED_TRACE(flag);
    view.play_log.clear();
    // The constructor records the place, so the order of these lines matters: making the order
    // after the move would record {5, 1, 6, 2} and hide the difference under test.
    auto order = std::make_shared<act::add_unit_actor_t>(nullptr, unit, flag);
    unit->area = {5, 1, 6, 2};
    unit->dir = 2;
    Play({order});
    ASSERT_EQ(Logged("add_actor").size(), 1u);
    EXPECT_EQ(Logged("add_actor")[0].serial, unit->serial);
    const std::vector<played_command_t> effects = Logged("play_effect");
    ASSERT_EQ(effects.size(), flag == 1 ? 1u : 0u);
    if (flag == 1) {
      EXPECT_EQ(effects[0].numbers, (std::vector<double>{41.0, 2.0, 3.0})) << "at the recorded cell";
      EXPECT_EQ(Logged("set_height")[0].numbers, std::vector<double>{10.0});
      EXPECT_EQ(Logged("subside")[0].numbers, std::vector<double>{1.0});
    }
    // Playing the order must not leave the recorded area or direction behind on the live unit,
    // because the battle goes on from these values.
    EXPECT_EQ(unit->area, (grid_rect_t{5, 1, 6, 2}));
    EXPECT_EQ(unit->dir, 2);
    // The second flag needs the same starting place as the first.
    unit->area = {2, 3, 3, 4};
    unit->dir = 6;
  }
}

// The order must not keep its unit alive. Resetting the test's pointer ends the unit, and playing
// the order afterwards records nothing at all.
TEST_F(ActorOrderTest, TheEntryOfAUnitThatIsGoneMakesNothing) {
  const velkor::info::unitinf_t info = battle_test::UnitInfo(0x21000001, 1);
  std::int32_t counter = 0x20000000;
  auto unit = battle_test::MakeUnit(nullptr, info, {2, 3}, counter);
  auto order = std::make_shared<act::add_unit_actor_t>(nullptr, unit, 1);
  unit.reset();
  Play({order});
  EXPECT_TRUE(view.play_log.empty());
}

// A visible actor shows the effects and a hidden one does so only with force. Quiet wins over
// force, as the last case shows. With effects, 40 to 43 and one sound are played and the new look
// lands at 0.5 seconds; without them it changes at once. The look itself is handed on in all four
// cases.
TEST_F(ActorOrderTest, ANewLookShowsItsEffectsUnlessQuietOrOnAHiddenActorWithoutForce) {
  struct Case {
    bool hidden;
    bool force;
    bool quiet;
    bool effects;
  };
  for (const Case& c : {Case{false, false, false, true}, Case{true, false, false, false}, Case{true, true, false, true},
                        Case{false, true, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.hidden << c.force << c.quiet);
    view.now = 0.0;
    view.played.clear();
    view.play_log.clear();
    // A new actor for each case, so nothing done to the previous one carries over.
    view.actors[kUnit] = std::make_shared<velkor::Interface::recorded_actor_t>();
    view.actors[kUnit]->hidden = c.hidden;
    auto order = std::make_shared<act::modify_actor_t>();
    order->serial = kUnit;
    order->area = {1, 2, 2, 3};
    order->shape = 0x21000044;
    order->form_scale = 1.5f;
    order->size_scale = 0.75f;
    order->marker = 3;
    order->set = c.force;
    order->quiet = c.quiet;
    Play({order});
    std::vector<double> effects;
    for (const played_command_t& effect : Logged("play_effect")) effects.push_back(effect.numbers[0]);
    EXPECT_EQ(effects, c.effects ? (std::vector<double>{40, 41, 42, 43}) : std::vector<double>{});
    EXPECT_EQ(Logged("play_sound").size(), c.effects ? 1u : 0u);
    EXPECT_NEAR(StartOf("modify_actor"), c.effects ? 0.5 : 0.0, kSlack);
    ASSERT_EQ(Logged("modify_actor").size(), 1u);
    EXPECT_EQ(Logged("modify_actor")[0].numbers, (std::vector<double>{double(0x21000044), 1.5, 0.75, 3.0}));
  }
}

// The HP values are filled in for both kinds, which shows that a text replaces the HP footer
// instead of joining it. The HP command lists the danger flag, the maximum and then the current
// value: 1, 40, 12. Setting cleared shortens the closing wait from about 0.3 seconds to less than
// 0.1.
TEST_F(ActorOrderTest, TheFooterAfterANewLookShowsTheTextOrTheHpThenWaits) {
  for (const bool text : {true, false}) {
    for (const bool quick : {false, true}) {
      SCOPED_TRACE(testing::Message() << text << quick);
      view.now = 0.0;
      view.played.clear();
      view.play_log.clear();
      auto order = std::make_shared<act::modify_actor_t>();
      order->serial = kUnit;
      // Quiet keeps the half second of the look's effects out of view.now, so the final time shows
      // the footer's wait alone.
      order->quiet = true;
      order->cleared = quick;
      if (text) order->footer.text = std::make_shared<const std::string>("Mimic");
      order->footer.hp = 12.0;
      order->footer.max_hp = 40.0;
      order->footer.in_danger = 1;
      Play({order});
      if (text) {
        ASSERT_EQ(Logged("footer_text").size(), 1u);
        EXPECT_EQ(Logged("footer_text")[0].text, "Mimic");
        EXPECT_TRUE(Logged("footer_hp").empty());
      } else {
        ASSERT_EQ(Logged("footer_hp").size(), 1u);
        EXPECT_EQ(Logged("footer_hp")[0].numbers, (std::vector<double>{1.0, 40.0, 12.0}));
      }
      // The queues run until the last wait is through.
      if (quick) {
        EXPECT_LT(view.now, 0.1);
      } else {
        EXPECT_NEAR(view.now, 0.3, kSlack);
      }
    }
  }
}

TEST_F(ActorOrderTest, TheDeathPoseWaitsItsDelayAndIsKeptByTheActor) {
  // The actor has to be in the view before the order plays, as it is the one that takes the pose's
  // token into its attachments.
  view.actors[kUnit] = std::make_shared<velkor::Interface::recorded_actor_t>();
  auto order = std::make_shared<act::dead_anime_t>();
  order->target = kUnit;
  order->delay = 0.25;
  Play({order});
  ASSERT_EQ(Logged("anime").size(), 1u);
  EXPECT_EQ(Logged("anime")[0].numbers[0], 7.0);
  EXPECT_EQ(Logged("anime")[0].numbers[1], 1.0) << "watched while the token lives";
  EXPECT_NEAR(StartOf("anime"), 0.25, kSlack);
  ASSERT_EQ(view.actors[kUnit]->attachments.size(), 1u) << "the actor keeps the token";
}

TEST_F(ActorOrderTest, TheMirrorResetsTheStepRecordAndItsUnitGoesOnHalfASecondLater) {
  act::runner_t runner(&view);
  // The record starts with values other than the cleared ones, so the zeros and the empty list
  // below can only come from the mirror.
  runner.last_kind = 2;
  runner.last_unit = 4;
  runner.movers = {4, 5};
  // The test holds this wait itself. With the wait still alive, an expired last_action proves that
  // the mirror cleared the link, not that the wait ended.
  auto kept = view.wait_time(view.second_driver(), 9.0);
  runner.last_action = kept;
  auto mirror = std::make_shared<act::mirror_t>();
  mirror->target = kUnit;
  mirror->subject = kUnit;
  mirror->chained = 1;
  mirror->area = {1, 1, 2, 2};
  auto after = std::make_shared<act::flash_unit_t>(kUnit);
  after->subject = kUnit;
  after->chained = 1;
  // Both orders are only queued here and no time passes before the runner is checked. The record
  // must be cleared as the mirror is queued, since the next order reads the runner straight away.
  mirror->play(runner);
  after->play(runner);
  EXPECT_EQ(runner.last_kind, 0);
  EXPECT_EQ(runner.last_unit, 0);
  EXPECT_TRUE(runner.movers.empty());
  EXPECT_TRUE(runner.last_action.expired());
  EXPECT_EQ(runner.force_join, kUnit);
  Drive(2.0);
  ASSERT_EQ(Logged("play_effect").size(), 1u);
  EXPECT_EQ(Logged("play_effect")[0].numbers[0], 46.0);
  ASSERT_EQ(Logged("play_sound").size(), 1u);
  // The second order is chained to the same unit, so it starts half a second after the mirror's
  // effect and not along with it.
  EXPECT_NEAR(StartOf("singly"), StartOf("play_effect") + 0.5, kSlack) << "the unit's next order";
  EXPECT_EQ(Logged("singly")[0].numbers, std::vector<double>{25.0});
}

TEST_F(ActorOrderTest, PlainOrdersHandTheirValuesToOneActorCommand) {
  auto passive = std::make_shared<act::set_passive_t>();
  passive->serial = kUnit;
  passive->effect = 4;
  passive->on = true;
  passive->cleared = 1;
  auto marks = std::make_shared<act::actor_condition_t>(kUnit, std::vector<std::int32_t>{0x24000003});
  marks->second_marks = {0x24000010};
  auto aura = std::make_shared<act::change_aura_t>();
  aura->serial = kUnit;
  aura->aura_kind = 5;
  aura->first = 2.0f;
  aura->second = 0.5f;
  aura->on = true;
  auto face = std::make_shared<act::change_face_t>();
  face->serial = kUnit;
  face->face = 3;
  Play({passive, marks, aura, face});
  struct Expected {
    const char* operation;
    std::vector<double> numbers;
  };
  for (const Expected& e : {Expected{"set_passive", {4.0, 1.0, 1.0}}, Expected{"change_aura", {5.0, 2.0, 0.5, 1.0}},
                            Expected{"change_face", {3.0}}}) {
    SCOPED_TRACE(e.operation);
    ASSERT_EQ(Logged(e.operation).size(), 1u);
    EXPECT_EQ(Logged(e.operation)[0].serial, kUnit);
    EXPECT_EQ(Logged(e.operation)[0].numbers, e.numbers);
  }
  EXPECT_EQ(Logged("conditions").size(), 1u);
}

}  // namespace
