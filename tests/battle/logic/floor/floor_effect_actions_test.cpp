// Floor-wide effects raised by skills: the alert and the silence raised and lowered, the loss
// state, the darkness and stopped time, and the trap guard around them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/overlays/floor_effect_suborders.h"
#include "battle/act/orders/overlays/floor_timer_orders.h"
#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/floor/floor_effect_actions.h"
#include "battle/logic/floor/floor_effect_state.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle/logic/suborder_lists.h"

namespace {

using namespace velkor::battle;
using rules_test::Effect;

// As the message of a raising record this value means no message of its own: the line then comes
// from the traits of the kind, 143 or 142 for kind 31 depending on whether the alert already ran.
// Another id, such as 300, is shown as given in both cases.
constexpr std::int32_t kTraitsMessage = static_cast<std::int32_t>(0x80000000u);

// A raising record: duration, value, message and rate.
velkor::info::skillinf_t Raise(std::int32_t kind, std::int32_t turns, std::int32_t message, float rate = 0.5f,
                               std::int32_t value = 7) {
  // The numbers are positions inside the record and have to match where the actions read them:
  // turns at 32, value at 36, message at 40, rate at 52. Kind 72 takes its level from the rate;
  // kinds 56 and 76 take their duration from the turns.
  auto record = Effect(0x22800900, kind);
  rules_test::SetAt(record, 32, turns);
  rules_test::SetAt(record, 36, value);
  rules_test::SetAt(record, 40, message);
  rules_test::SetAt(record, 52, rate);
  return record;
}

// The tests call before_compute directly and then look at two places: system.conditions for the
// state that was stored, and act_.log_suborders for what was queued to be displayed. Both outlive
// a single Run, so tests with several cases clear them between runs.
class FloorEffectActionsTest : public rules_test::PlacedUseTest {
 protected:
  FloorEffectActionsTest() : PlacedUseTest(0x22000900) {}
  void SetUp() override {
    PlacedUseTest::SetUp();
    load_bt_text();
    auto& texts = get_bt_text_group(2);
    for (std::int32_t id : {142, 143, 257, 258, 300})
      texts[id] = velkor::make_basic_string(("line " + std::to_string(id)).c_str());
    texts[195] = velkor::make_basic_string("<unit> loss 195");
    texts[196] = velkor::make_basic_string("<unit> loss 196");
    texts[239] = velkor::make_basic_string("<unit> world 239");
    texts[240] = velkor::make_basic_string("<unit> world 240");
  }
  void TearDown() override {
    // The texts are global, so they are dropped here or the next test would read these strings.
    reset_bt_text();
    PlacedUseTest::TearDown();
  }
  bool Run(const velkor::info::skillinf_t& record) {
    // The record's kind decides which action is built. The cast is to a reference, so an action
    // without a before_compute step throws std::bad_cast and fails the test instead of passing
    // silently.
    const std::unique_ptr<logic::action_t> action = logic::make_action(record, use_, touched_, nullptr);
    return dynamic_cast<logic::has_global_before_compute_t&>(*action).before_compute({});
  }
  // The use is a floor trap's, armed or not.
  void TrapUse(std::uint8_t armed) {
    // The context keeps only a pointer to this record, so it has to be a fixture member: a local
    // would be gone before Run reads it.
    trap_info_ = battle_test::UnitInfo(0x21000904);
    context_.floor_object_record = &trap_info_;
    context_.armed = armed;
  }

  velkor::info::unitinf_t trap_info_{};
};

// A running effect keeps the larger of its remaining turns and the new ones, while rate and value
// are replaced without comparison. With 8 turns running and 5 raised, 8 remain, yet the rate drops
// from 9.0 to 0.25 and the value from 99 to 4.
TEST_F(FloorEffectActionsTest, RaisingKeepsTheLongerTurnsAndTakesTheNewRateAndValue) {
  const struct {
    std::int32_t kind;
    std::int32_t running;  // 0: not running
    std::int32_t turns;
    std::int32_t message;
    std::int32_t expected_turns;
    const char* line;
    const char* indicator;
  } cases[] = {
      {31, 0, 5, kTraitsMessage, 5, "line 143", "show_alert_so"},
      {31, 8, 5, kTraitsMessage, 8, "line 142", "show_alert_so"},
      {31, 3, 5, kTraitsMessage, 5, "line 142", "show_alert_so"},
      {31, 0, 5, 300, 5, "line 300", "show_alert_so"},
      {31, 8, 5, 300, 8, "line 300", "show_alert_so"},
      {81, 0, 4, kTraitsMessage, 4, "line 258", "show_anacoustic_so"},
      {81, 6, 4, kTraitsMessage, 6, "line 257", "show_anacoustic_so"},
  };
  system_t& system = *current_system();
  for (const auto& c : cases) {
    // Both kinds go through the same loop body because the traits hand out the matching slot of
    // system.conditions.
    const logic::alert_like_traits_t& traits =
        c.kind == 31 ? logic::alert_traits() : logic::anacoustic_traits();
    // An empty slot is what "not running" means, so a case with running 0 depends on this reset.
    traits.entry(system).reset();
    if (c.running != 0)
      traits.entry(system) =
          std::make_unique<logic::raised_effect_t>(logic::raised_effect_t{c.running, 9.0f, 99});
    // Suborders pile up in act_ across runs; without the clear, front() below would still be the
    // first case's indicator.
    act_.log_suborders.clear();
    EXPECT_TRUE(Run(Raise(c.kind, c.turns, c.message, 0.25f, 4))) << c.kind << ' ' << c.running;
    const logic::raised_effect_t* state =
        c.kind == 31 ? logic::running_alert(system) : logic::running_anacoustic(system);
    // Stops here on null, since the checks below dereference the state.
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(logic::turns_left(*state), c.expected_turns) << c.kind << ' ' << c.running;
    EXPECT_EQ(logic::effect_rate(*state), 0.25f);
    EXPECT_EQ(logic::effect_value(*state), 4);
    EXPECT_EQ(rules_test::LogLines(act_), std::vector<std::string>{c.line}) << c.kind << ' ' << c.running;
    ASSERT_FALSE(act_.log_suborders.empty());
    // The indicator has to be the first suborder queued.
    EXPECT_EQ(act_.log_suborders.front()->kind(), c.indicator);
    traits.entry(system).reset();
  }
}

TEST_F(FloorEffectActionsTest, TheTraitsNameTheirKindsMessagesAndEntries) {
  system_t& system = *current_system();
  // Addresses are compared, so the entry must be the very slot inside the conditions. A returned
  // copy would let a raise succeed without changing the system.
  EXPECT_EQ(&logic::alert_traits().entry(system), &system.conditions.alert);
  EXPECT_EQ(&logic::anacoustic_traits().entry(system), &system.conditions.anacoustic);
  const logic::alert_like_traits_t* both[] = {&logic::alert_traits(), &logic::anacoustic_traits()};
  // In order: raising kind, lowering kind, then the messages for a first raise, a repeated raise
  // and running out. The run-out messages 144 and 259 are not reached by the raising tests above.
  const std::int32_t expected[2][5] = {{31, 52, 143, 142, 144}, {81, 82, 258, 257, 259}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(both[i]->raising_kind(), expected[i][0]);
    EXPECT_EQ(both[i]->lowering_kind(), expected[i][1]);
    EXPECT_EQ(both[i]->raised_message(), expected[i][2]);
    EXPECT_EQ(both[i]->raised_again_message(), expected[i][3]);
    EXPECT_EQ(both[i]->run_out_message(), expected[i][4]);
  }
  act::suborders_t suborders;
  // The flag is the show state carried by the suborder, so false takes the indicator away.
  logic::anacoustic_traits().queue_display(suborders, false);
  ASSERT_EQ(suborders.size(), 1u);
  EXPECT_FALSE(dynamic_cast<act::show_anacoustic_so&>(*suborders[0]).show);
}

TEST_F(FloorEffectActionsTest, LoweringFreesARunningEffectAndAnswersFalseOtherwise) {
  system_t& system = *current_system();
  // Lowering is driven by the kind alone; the record needs no turns, rate or message.
  EXPECT_FALSE(Run(Effect(0x22800901, 52)));
  EXPECT_TRUE(act_.log_suborders.empty()) << "nothing to lower, nothing queued";

  // Four turns are still left, yet a single lowering frees the effect at once instead of
  // shortening it.
  system.conditions.alert = std::make_unique<logic::raised_effect_t>(logic::raised_effect_t{4, 1.0f, 2});
  EXPECT_TRUE(Run(Effect(0x22800901, 52)));
  EXPECT_EQ(logic::running_alert(system), nullptr);
  // Only the indicator's removal is queued. Lowering writes no text line, unlike raising.
  ASSERT_EQ(rules_test::Kinds(act_), std::vector<std::string>{"show_alert_so"});
  EXPECT_FALSE(rules_test::SubordersOf<act::show_alert_so>(act_).front()->show);
  EXPECT_TRUE(rules_test::LogLines(act_).empty());
}

// For kinds 81 and 82 the refresh does not depend on the result: it is queued both when the trap
// guard refuses the raise and when there is no silence to lower.
TEST_F(FloorEffectActionsTest, SilenceRefreshesEveryUnitsConditionsEvenWhenItDoesNothing) {
  Place({3, 2}, 0x0100);
  const auto refreshed = [this] {
    std::size_t count = 0;
    // The comparison yields 0 or 1, so the sum is the number of condition refreshes.
    for (const auto& suborder : act_.log_suborders) count += suborder->kind() == "actor_condition_so";
    return count;
  };
  TrapUse(0);
  EXPECT_FALSE(Run(Raise(81, 3, kTraitsMessage)));
  EXPECT_EQ(logic::running_anacoustic(*current_system()), nullptr) << "the trap's guard stops the raise";
  EXPECT_EQ(refreshed(), 2u) << "the user and the enemy";

  // Without this clear the second count would be 4, the two old refreshes plus the two new ones.
  act_.log_suborders.clear();
  EXPECT_FALSE(Run(Effect(0x22800902, 82)));
  EXPECT_EQ(refreshed(), 2u) << "lowering nothing still refreshes";
}

// Kinds 31 and 56 from a trap depend on its armed flag. Kinds 72 and 76 are refused even when it
// is armed, so neither state may be set by the end of the loop.
TEST_F(FloorEffectActionsTest, TheTrapGuardAndTheTrapCode) {
  const struct {
    std::int32_t kind;
    std::uint8_t armed;
    bool taken;
  } cases[] = {
      {31, 0, false}, {31, 1, true}, {56, 0, false}, {56, 1, true}, {72, 1, false}, {76, 1, false},
  };
  system_t& system = *current_system();
  // The type decides whether code 13 is recorded: 0x0001 gets it, and 0x0100 at the end of the
  // test does not, although its raise succeeds too.
  user_->type = 0x0001;
  for (const auto& c : cases) {
    TrapUse(c.armed);
    act_.user.codes.clear();
    act_.log_suborders.clear();
    EXPECT_EQ(Run(Raise(c.kind, 3, kTraitsMessage)), c.taken) << c.kind << ' ' << int(c.armed);
    EXPECT_EQ(act_.user.codes, c.taken ? std::vector<std::int32_t>{13} : std::vector<std::int32_t>{})
        << c.kind << ' ' << int(c.armed);
    // A refused kind must leave nothing queued. Kind 81 would not fit this check, because its
    // refused raise still queues condition refreshes.
    EXPECT_EQ(act_.log_suborders.empty(), !c.taken) << c.kind;
    // Only the alert and the loss are cleared between cases. The darkness and the stopped time are
    // left alone, so the checks after the loop cover the whole table.
    system.conditions.alert.reset();
    system.conditions.loss.reset();
  }
  EXPECT_FALSE(system.conditions.dkfh) << "darkness never comes from a trap";
  EXPECT_FALSE(system.conditions.stw);

  user_->type = 0x0100;
  TrapUse(1);
  act_.user.codes.clear();
  EXPECT_TRUE(Run(Raise(31, 3, kTraitsMessage)));
  EXPECT_TRUE(act_.user.codes.empty()) << "only the player's trap use is marked";
}

// The same longer-turns rule holds for kinds 56 and 76, and the line tells a start from an
// extension. Loss with 6 running and 4 raised stays at 6 with text 195; from nothing it becomes 4
// with text 196.
TEST_F(FloorEffectActionsTest, LossAndStoppedTimeStartOrExtendWithTheUsersName) {
  system_t& system = *current_system();
  const struct {
    std::int32_t kind;
    std::int32_t running;
    std::int32_t turns;
    std::int32_t expected;
    const char* ending;
  } cases[] = {
      {56, 0, 4, 4, " loss 196"},  {56, 6, 4, 6, " loss 195"},  {56, 2, 4, 4, " loss 195"},
      {76, 0, 3, 3, " world 240"}, {76, 5, 3, 5, " world 239"}, {76, 1, 3, 3, " world 239"},
  };
  for (const auto& c : cases) {
    system.conditions.loss.reset();
    system.conditions.stw.reset();
    if (c.running != 0 && c.kind == 56) system.conditions.loss = std::make_unique<std::int32_t>(c.running);
    if (c.running != 0 && c.kind == 76)
      system.conditions.stw.reset(new combined_flags_t::stw_t{c.running, {}});
    act_.log_suborders.clear();
    // Message 0 in the record has no say here: the line follows from the kind and from whether the
    // state was already running.
    EXPECT_TRUE(Run(Raise(c.kind, c.turns, 0)));
    const std::int32_t turns = c.kind == 56 ? *logic::running_loss(system) : system.conditions.stw->value;
    EXPECT_EQ(turns, c.expected) << c.kind << ' ' << c.running;
    const std::vector<std::string> lines = rules_test::LogLines(act_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("<unit>"), std::string::npos);
    // The expected endings begin with a space, so together with the missing tag this shows that
    // the name was put in and the rest of the text was kept.
    EXPECT_TRUE(lines[0].ends_with(c.ending)) << lines[0];
  }
  system.conditions.loss.reset();
  act_.log_suborders.clear();
  // The loss was cleared just before, so this is a first raise, and it has to show the indicator
  // exactly once.
  Run(Raise(56, 2, 0));
  ASSERT_EQ(rules_test::SubordersOf<act::show_loss_so>(act_).size(), 1u);
  EXPECT_TRUE(rules_test::SubordersOf<act::show_loss_so>(act_).front()->show);
  system.conditions.stw.reset();
  act_.log_suborders.clear();
  Run(Raise(76, 2, 0));
  ASSERT_EQ(rules_test::SubordersOf<act::the_world_so>(act_).size(), 1u);
  // The suborder points at the live system itself, not at a copy of it.
  EXPECT_EQ(rules_test::SubordersOf<act::the_world_so>(act_).front()->world, &system);
  system.conditions.loss.reset();
  system.conditions.stw.reset();
}

TEST_F(FloorEffectActionsTest, DarknessReplacesTheLevelAndShowsItScaledByTheTerrain) {
  system_t& system = *current_system();
  ASSERT_TRUE(system.floor_state);
  // The test puts the address of a local floor record into the shared floor state, so the old
  // pointer has to go back before that local ends.
  const velkor::info::floorinf_t* saved_floor = system.floor_state->floor;
  auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
  std::strncpy(floor.stage_path, "stage\\dk", sizeof floor.stage_path);
  const struct {
    bool terrain;
    float scale;
    float shown;
  } cases[] = {{false, 0.0f, 0.3f}, {true, 0.0f, 0.0f}, {true, 1.0f, 0.3f}, {true, 2.0f, 0.6f}};
  for (const auto& c : cases) {
    auto field = game_tables::Zeroed<velkor::stratum::fieldinf_t>();
    // The field's name differs from the floor's path in case only. The scaled results below show
    // that the two still match.
    std::strncpy(field.name, "STAGE\\DK", sizeof field.name);
    // The scale is copied as raw bytes, so its float bits arrive unchanged whatever the element
    // type of the array.
    std::memcpy(&field.stage_values[2], &c.scale, sizeof c.scale);
    Write<velkor::stratum::fieldinf_t>("btField", {field});
    // With no floor record there is no terrain to look up and the level is shown unscaled: the
    // first case shows 0.3 although the field's scale is 0.
    system.floor_state->floor = c.terrain ? &floor : nullptr;
    // Starting from a higher level proves replacement: 0.3 wins over 0.9, unlike the turns of the
    // other effects, where the larger number stays.
    system.conditions.dkfh = std::make_unique<float>(0.9f);
    act_.log_suborders.clear();
    EXPECT_TRUE(Run(Raise(72, 0, 0, 0.3f)));
    ASSERT_TRUE(system.conditions.dkfh);
    EXPECT_EQ(*system.conditions.dkfh, 0.3f) << "the stored level is the record's";
    ASSERT_EQ(rules_test::Kinds(act_), std::vector<std::string>{"show_dark_so"});
    const act::show_dark_so& shown = *rules_test::SubordersOf<act::show_dark_so>(act_).front();
    // Only the displayed level is scaled, 0.3 * 2.0 = 0.6; the stored one stays 0.3. Saving the
    // scaled number would change the game state along with the picture.
    EXPECT_EQ(shown.level, c.shown) << c.terrain << ' ' << c.scale;
    EXPECT_EQ(shown.key, 1);
  }
  system.floor_state->floor = saved_floor;
  system.conditions.dkfh.reset();
}

// The results are compared exactly, so rounding counts. The displayed level is not capped at 1:
// 0.75 with scale 2.0 gives 1.5.
TEST(DisplayedDarknessTest, TheTerrainScaleMapsTheLevelInSinglePrecision) {
  const struct {
    float level;
    float scale;
    float shown;
  } cases[] = {
      {0.7f, 0.0f, 0.0f},  // half of 0 is 0 itself
      {0.7f, 1.0f, 0.7f},  // unscaled
      {0.75f, 2.0f, 1.5f}, {0.5f, 0.6f, 0.3f}, {1.0f, 0.5f, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(logic::displayed_darkness(c.level, c.scale), c.shown) << c.level << ' ' << c.scale;
}

}  // namespace
