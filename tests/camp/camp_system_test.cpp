// The camp scene: what it hooks beneath it, how it updates the scenario under itself, when it
// ends, a refused second start, its teardown and its player-switch listeners.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camp/system/process_advancer.h"
#include "camp/system/sysmenu_care.h"
#include "tests/camp/camp_fixture.h"
#include "tests/effect/recording_effect.h"
#include "widget/screen_box.h"

namespace {

using camp_test::CampTest;
using camp_test::ProbeProcess;
using velkor::camp::system_t;

using CampSystemTest = CampTest;

// Starts camps above probe processes on the process stack and checks which of them a camp frame
// updates, how the stack stands afterwards and when the camp goes. The facility's flags choose the
// process that is hooked. A camp with no node left ends in its draw step, not in its update.
// Otherwise it lives until its body is released or another start replaces it, which works while
// nobody else holds a reference to the body. The remaining tests cover the state a start sets up,
// listeners, descriptions and the system menu.
TEST_F(CampSystemTest, HooksTheProcessBeneathByTheFacilityFlags) {
  struct row_t {
    bool no_battle_hook;
    bool hooks_scenario;
    int script_updates;
    int battle_updates;
  };
  const row_t rows[] = {
      {true, true, 1, 0},    // the scenario's camp
      {false, false, 0, 1},  // the battle's camp
      {true, false, 0, 0},   // a shop: the scenario stands still
      {false, true, 1, 0},   // the scenario wins over the battle
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << row.no_battle_hook << row.hooks_scenario);
    // The probes are made before the camp so that they lie beneath it on the stack.
    ProbeProcess script("Script");
    ProbeProcess battle("Battle");
    start(facility(row.no_battle_hook, row.hooks_scenario));
    EXPECT_TRUE(frame());
    EXPECT_EQ(script.updates, row.script_updates);
    EXPECT_EQ(battle.updates, row.battle_updates);
    // Ends this row's camp while its probes still exist, so that the next row starts without it.
    velkor::camp::camp_process().release_body();
  }
}

// The scenario is lifted to the top of the stack for the length of its update, with the camp
// switched off and the nesting counter at 1. Afterwards the order, the counter and the camp's
// active flag must all be back as they were.
TEST_F(CampSystemTest, ScenarioUpdatedUnderTheCampSeesItselfOnTopAndTheCampInactive) {
  // A third process makes the order worth comparing: a scenario put back in the wrong place would
  // show.
  ProbeProcess other("Title");
  ProbeProcess script("Script");
  // Starts at -1, a value the counter check cannot mistake for a real reading if the callback does
  // not run.
  int nested_during_update = -1;
  script.during_update = [&] { nested_during_update = velkor::camp::scenario_nested_updates; };
  start(facility(true, true));
  CProcess* camp = camp_body();
  const std::vector<CProcess*> before = ProcessStack();
  ASSERT_EQ(before.back(), camp);
  frame();
  EXPECT_EQ(script.updates, 1);
  EXPECT_TRUE(script.saw_itself_on_top);
  EXPECT_FALSE(script.saw_camp_active);
  EXPECT_EQ(nested_during_update, 1);
  EXPECT_EQ(velkor::camp::scenario_nested_updates, 0);
  EXPECT_EQ(ProcessStack(), before);
  EXPECT_EQ(camp->active, 1);
}

// Unlike the scenario, the battle is updated where it lies, and the camp stays active above it.
TEST_F(CampSystemTest, BattleUpdatedWithoutTakeOverStaysBeneath) {
  ProbeProcess battle("Battle");
  start(facility(false, false));
  frame();
  EXPECT_EQ(battle.updates, 1);
  EXPECT_FALSE(battle.saw_itself_on_top);
  EXPECT_TRUE(battle.saw_camp_active);
}

TEST_F(CampSystemTest, HookedProcessThatLeftTheStackDropsItsAdvancer) {
  auto battle = std::make_unique<ProbeProcess>("Battle");
  system_t* system = start(facility(false, false));
  // Counted while the hook's advancer is still in the list; one fewer after the next frame means
  // it was dropped and the rest kept.
  const size_t owned = system->owned->size();
  battle.reset();
  EXPECT_TRUE(frame());
  EXPECT_EQ(system->owned->size(), owned - 1);
  EXPECT_TRUE(frame());
}

TEST_F(CampSystemTest, EndsInTheDrawStepOfTheFrameItsLastNodeCloses) {
  start(facility(true, false));
  // A weak pointer, so that the test does not itself keep the system alive and hide a missing
  // release.
  std::weak_ptr<system_t> system = velkor::camp::current_system;
  EXPECT_TRUE(frame());
  EXPECT_TRUE(frame());
  ASSERT_FALSE(facility_.expired());
  facility_.lock()->root.lock()->suicide();
  CProcess* body = camp_body();
  // Update and draw are called separately to show which one ends the camp: the body outlives its
  // update, and draw returns false once it is over. The pointer must not be used after that draw.
  body->update(1.0 / 60.0);
  EXPECT_FALSE(body->draw());
  EXPECT_EQ(camp_body(), nullptr);
  EXPECT_TRUE(ProcessStack().empty());
  EXPECT_TRUE(system.expired());
  EXPECT_TRUE(log_.destroyed);
}

TEST_F(CampSystemTest, FacilityWithoutFirstMenuEndsTheCampInItsFirstDraw) {
  start(facility(true, false, false));
  EXPECT_FALSE(frame());
  EXPECT_TRUE(log_.destroyed);
}

// The slot holds the sole reference to the first body, so the second start may release it; the
// stack then holds one process, not two.
TEST_F(CampSystemTest, SecondStartReplacesAnUnheldCamp) {
  camp_test::FacilityLog second;
  start(facility(true, false));
  EXPECT_EQ(velkor::camp::start_camp_process(facility(true, false, true, &second), nullptr), 1);
  EXPECT_TRUE(log_.destroyed);
  EXPECT_EQ(second.opens, 1);
  EXPECT_EQ(ProcessStack().size(), 1u);
}

TEST_F(CampSystemTest, StartWhileTheBodyIsHeldIsRefusedAndChangesNothing) {
  camp_test::FacilityLog second;
  start(facility(true, false));
  CProcess* held = camp_body();
  // Stands for another owner of the body. With it the start returns -1, does not open the new
  // facility and lets it be destroyed.
  ++held->refCount;
  EXPECT_EQ(velkor::camp::start_camp_process(facility(true, false, true, &second), nullptr), -1);
  EXPECT_EQ(second.opens, 0);
  EXPECT_TRUE(second.destroyed);
  EXPECT_FALSE(log_.destroyed);
  EXPECT_EQ(camp_body(), held);
  // Gives back the test's reference alone. The slot's own one must have survived the refusal, so
  // the camp still runs a frame and goes at release_body.
  held->Release();
  EXPECT_EQ(camp_body(), held) << "the slot's reference was kept";
  EXPECT_FALSE(log_.destroyed);
  EXPECT_TRUE(frame());
  velkor::camp::camp_process().release_body();
  EXPECT_TRUE(log_.destroyed);
  EXPECT_TRUE(ProcessStack().empty());
}

TEST_F(CampSystemTest, EffectListIsClearedAtTheEndOnlyWhenEffectsWereUsed) {
  effect_test::effect_log_t effects;
  for (bool used : {false, true}) {
    SCOPED_TRACE(used);
    // The round with used false leaves its effect in the list, so the list is emptied before the
    // next round fills it.
    efEffect::ClearEffects();
    effect_test::MakeEffect("spark", &effects);
    ASSERT_NE(efEffect::EffectSlotCount(), 0u);
    system_t* system = start(facility(true, false));
    system->effects_used = used;
    velkor::camp::camp_process().release_body();
    EXPECT_EQ(efEffect::EffectSlotCount() == 0, used);
  }
  efEffect::ClearEffects();
}

// Checked straight after the start: the outline default is opaque black and the input was
// synchronised exactly once.
TEST_F(CampSystemTest, ConstructionPreparesTheScreenAndResynchronisesTheKeys) {
  system_t* system = start(facility(true, false));
  EXPECT_TRUE(system->overlay);
  EXPECT_EQ(velkor::widget::menu::default_outline_colour_setting, 0xff000000u);
  EXPECT_TRUE(velkor::widget::game_screen_flag);
  EXPECT_EQ(fakes_.input.syncs.size(), 1u);
  EXPECT_EQ(system->boost_factor(), 1.0);
  EXPECT_EQ(velkor::camp::current_system.lock().get(), system);
}

class Listener : public velkor::camp::on_switch_player_t {
 public:
  Listener(std::vector<int>* heard, int name) : heard(heard), name(name) {}
  // Packs listener and value into one number: listener 1 hearing 7 records 107.
  void on_switch_player(int value) override { heard->push_back(name * 100 + value); }
  std::vector<int>* heard;
  int name;
};

TEST_F(CampSystemTest, PlayerSwitchReachesLiveListenersInOrderAndDropsDeadOnes) {
  system_t* system = start(facility(true, false));
  std::vector<int> heard;
  auto first = std::make_shared<Listener>(&heard, 1);
  auto gone = std::make_shared<Listener>(&heard, 2);
  auto last = std::make_shared<Listener>(&heard, 3);
  // The braced list holds copies just until the loop ends, so the reset below drops the last
  // strong reference to listener 2. The system keeps none of its own, and the notification also
  // removes the dead entry, leaving two.
  for (const auto& listener : {first, gone, last}) system->add_switch_listener(listener);
  gone.reset();
  system->notify_switch_player(7);
  EXPECT_EQ(heard, (std::vector<int>{107, 307}));
  EXPECT_EQ(system->switch_listeners().size(), 2u);
}

TEST_F(CampSystemTest, DescriptionHandleIsKeptWithTheRow) {
  system_t* system = start(facility(true, false));
  system_t::handle_list_t held;
  auto handle = std::make_shared<int>(1);
  system->present_description(held, {handle, true});
  // A row without a handle adds nothing, so the list keeps its one entry.
  system->present_description(held, {nullptr, true});
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held.front(), handle);
}

TEST_F(CampSystemTest, ClosingTheSystemMenuPutsTheCampBackBeneathIt) {
  ProbeProcess below("Script");
  start(facility(true, false));
  CProcess* camp = camp_body();
  ProbeProcess other("Other");
  ProbeProcess system_menu("SystemMenu");
  velkor::camp::sysmenu_care_t::on_system_menu(true, false, camp, 0);
  EXPECT_EQ(ProcessStack(), (std::vector<CProcess*>{&below, camp, &other, &system_menu}));
  // Closing moves the camp from second place to directly beneath the system menu, past Other;
  // opening had left the order alone.
  velkor::camp::sysmenu_care_t::on_system_menu(false, false, camp, 0);
  EXPECT_EQ(ProcessStack(), (std::vector<CProcess*>{&below, &other, camp, &system_menu}));
}

}  // namespace
