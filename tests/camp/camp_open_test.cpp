// Opening the camp: from the battle by mode, from the scripts by kind, and a start that finds a
// body still held.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "battle/command/command_actions.h"
#include "battle/core/camp_hooks.h"
#include "camp/facility/barn.h"
#include "camp/facility/camp_facility.h"
#include "camp/facility/refinery.h"
#include "camp/facility/shop.h"
#include "camp/facility/shortcut_facility.h"
#include "camp/facility/stores.h"
#include "tests/camp/camp_fixture.h"

namespace {

using camp_test::CampTest;
using velkor::camp::facilitator_t;

using CampOpenTest = CampTest;

// Opens camps from battle modes, script kinds and ready-made facilities, and tells them apart by
// the type of the facility then running, which this helper fetches. It gives null when no camp
// runs. The camp belongs to the body in the single process slot: a new opening replaces that body,
// unless something besides the slot holds a reference, in which case the start is refused. A
// facility pointer is therefore good only until the next opening or release and has to be fetched
// again. The last tests reach the camp through hooks installed on the battle side.
facilitator_t* running_facility() {
  velkor::camp::system_t* system = velkor::camp::running_camp_system();
  return system != nullptr ? system->facility() : nullptr;
}

TEST_F(CampOpenTest, UnknownBattleModeBuzzesAndStartsNothing) {
  for (int32_t mode : {3, 0, 2, -1}) {
    SCOPED_TRACE(mode);
    // Cleared each time so that every mode has to play its own single buzz.
    fakes_.shell.effects.clear();
    EXPECT_TRUE(velkor::camp::open_from_battle(nullptr, mode, 0).expired());
    EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));
    EXPECT_EQ(camp_body(), nullptr);
  }
}

TEST_F(CampOpenTest, BattleModesOpenTheCampOrTheShortcutsAndGiveTheNewCore) {
  const std::weak_ptr<velkor::core::core_t> camp = velkor::camp::open_from_battle(nullptr, 1, 0);
  ASSERT_FALSE(camp.expired());
  // The battle gets the running system itself, seen as a core, and only weakly.
  EXPECT_EQ(camp.lock(), velkor::camp::current_system.lock());
  auto* made = dynamic_cast<velkor::camp::camp_t*>(running_facility());
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(made->no_battle_hook);
  EXPECT_FALSE(made->hooks_scenario);
  EXPECT_TRUE(velkor::camp::camp_mode_flag);

  // The first camp is still running here; opening the shortcuts replaces it, which is why its weak
  // pointer has expired below.
  const std::weak_ptr<velkor::core::core_t> shortcuts = velkor::camp::open_from_battle(nullptr, 10, 4);
  ASSERT_FALSE(shortcuts.expired());
  EXPECT_TRUE(camp.expired());
  auto* list = dynamic_cast<velkor::camp::shortcut_t*>(running_facility());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->word, 0);
  // The third argument of the call arrives here unchanged.
  EXPECT_EQ(list->argument, 4);
}

TEST_F(CampOpenTest, ScriptKindsMakeTheirFacilities) {
  struct row_t {
    int64_t kind;
    bool answer;
    const std::type_info* facility;
  };
  // Kinds 1 to 7 are valid, with 0, 8 and -1 just outside. 4294967297 is 2^32 + 1, which cut to 32
  // bits would become 1 and open a camp, so the kind has to be judged at its full width.
  const row_t rows[] = {
      {0, false, nullptr},
      {4294967297, false, nullptr},
      {8, false, nullptr},
      {-1, false, nullptr},
      {1, true, &typeid(velkor::camp::camp_t)},
      {2, true, &typeid(velkor::camp::shop_t)},
      {3, true, &typeid(velkor::camp::refinery_t)},
      {4, true, &typeid(velkor::camp::storage_t)},
      {5, true, &typeid(velkor::camp::delivery_t)},
      {6, true, &typeid(velkor::camp::shop_t)},
      {7, true, &typeid(velkor::camp::barn_t)},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(velkor::camp::open_script_facility(row.kind, {}, "yard"), row.answer);
    facilitator_t* made = running_facility();
    if (row.facility == nullptr) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    // Compares the exact type, where a dynamic_cast would also accept a derived one. The null
    // check above must come first, since typeid of a dereferenced null pointer throws.
    EXPECT_EQ(typeid(*made), *row.facility);
    // Empties the slot, so a facility found in the next row can only come from that row.
    velkor::camp::camp_process().release_body();
  }
}

TEST_F(CampOpenTest, FacilitiesTakeTheirModeAndName) {
  velkor::camp::open_script_facility(1, {}, "");
  auto* camp = dynamic_cast<velkor::camp::camp_t*>(running_facility());
  ASSERT_NE(camp, nullptr);
  EXPECT_TRUE(camp->no_battle_hook);
  EXPECT_TRUE(camp->hooks_scenario);
  // Replaces the camp just checked, so the earlier facility pointer must not be used after this
  // line.
  velkor::camp::open_script_facility(6, {}, "");
  auto* shop = dynamic_cast<velkor::camp::shop_t*>(running_facility());
  ASSERT_NE(shop, nullptr);
  // Kinds 2 and 6 both make a shop, so the type alone does not show which was asked for; the mode
  // is checked as well.
  EXPECT_EQ(shop->mode, 2);
  velkor::camp::open_script_facility(7, {}, "yard");
  auto* barn = dynamic_cast<velkor::camp::barn_t*>(running_facility());
  ASSERT_NE(barn, nullptr);
  EXPECT_STREQ(barn->bg_name.c_str(), "yard");
}

TEST_F(CampOpenTest, SecondOpeningInOneFrameReplacesTheFirstCamp) {
  EXPECT_TRUE(velkor::camp::open_facility(std::make_shared<velkor::camp::storage_t>()));
  // A shared pointer would keep the first system alive and hide its replacement.
  std::weak_ptr<velkor::camp::system_t> first = velkor::camp::current_system;
  EXPECT_TRUE(velkor::camp::open_facility(std::make_shared<velkor::camp::delivery_t>()));
  EXPECT_TRUE(first.expired());
  EXPECT_NE(dynamic_cast<velkor::camp::delivery_t*>(running_facility()), nullptr);
  // One process remains, so the first body left the stack and was not just covered by the second.
  EXPECT_EQ(ProcessStack().size(), 1u);
}

TEST_F(CampOpenTest, RefusedStartAnswersFalseAndKeepsTheHeldCamp) {
  velkor::camp::open_script_facility(4, {}, "");
  CProcess* held = camp_body();
  // Stands for another holder of the body. With a count of 2 the slot cannot let the body go, so
  // the next start has to be refused.
  ++held->refCount;
  EXPECT_FALSE(velkor::camp::open_script_facility(5, {}, ""));
  EXPECT_EQ(camp_body(), held);
  EXPECT_EQ(held->refCount, 2) << "the slot keeps its reference";
  EXPECT_NE(dynamic_cast<velkor::camp::storage_t*>(running_facility()), nullptr);
  // Gives back the reference added by hand. The slot's own keeps the body until release_body,
  // which can then really end it.
  held->Release();
  EXPECT_EQ(camp_body(), held);
  velkor::camp::camp_process().release_body();
  EXPECT_EQ(camp_body(), nullptr);
}

// The scenario beneath a camp asks for another camp from its own update: the camp's update holds
// the body then, so the start is refused, and the camp lives on through the frames that follow.
TEST_F(CampOpenTest, AScenarioUnderTheCampThatAsksForASecondCampIsRefusedAndTheCampRunsOn) {
  // Created before the camp starts, so it lies beneath the camp on the process stack.
  camp_test::ProbeProcess script("Script");
  int answers = 0;
  // Starts as true, so a false at the end must come from the refused call.
  bool answer = true;
  script.during_update = [&] {
    // Only the first of the three updates asks for a shop; the other two show that the camp goes
    // on after the refusal.
    if (answers++ == 0) answer = velkor::camp::open_script_facility(2, {0x06000001}, "");
  };
  testing::internal::CaptureStderr();
  start(facility(true, true));
  CProcess* body = camp_body();
  // frame() updates just the camp's body, so the script's three updates come from within the
  // camp's own update, while the body is held.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(answer);
  EXPECT_NE(log.find("camp: start refused, a body still exists"), std::string::npos) << log;
  EXPECT_EQ(camp_body(), body);
  // The hold taken during the update has been given back, leaving the slot's reference alone.
  EXPECT_EQ(body->refCount, 1);
  EXPECT_EQ(dynamic_cast<velkor::camp::shop_t*>(running_facility()), nullptr);
  EXPECT_EQ(script.updates, 3);
}

}  // namespace

namespace {

TEST_F(CampOpenTest, BattleHearsWhetherACampRunsAndSwitchesReachItsListeners) {
  velkor::camp::install_camp_opening();
  EXPECT_FALSE(velkor::battle::camp_runs());
  velkor::camp::system_t* system = start(facility(true, false));
  EXPECT_TRUE(velkor::battle::camp_runs());
  struct listener_t : velkor::camp::on_switch_player_t {
    void on_switch_player(int value) override { heard = value; }
    int heard = 0;
  };
  auto listener = std::make_shared<listener_t>();
  system->add_switch_listener(listener);
  // The call enters on the battle side and has to pass through the installed hook and the running
  // system to reach the listener.
  velkor::battle::camp_hooks().notify_switch_player(21);
  EXPECT_EQ(listener->heard, 21);
  velkor::camp::camp_process().release_body();
  EXPECT_FALSE(velkor::battle::camp_runs());
  // The hooks are global and outlive the test, so empty ones are put back for the tests that
  // follow.
  velkor::battle::install_camp_hooks({});
  velkor::battle::install_camp_menu_maker({});
}

TEST_F(CampOpenTest, BattleMenuMakerOpensTheBattlesCampAndHoldsItOnlyWeakly) {
  velkor::camp::install_camp_opening();
  std::shared_ptr<void> camp = velkor::battle::make_camp_menu(nullptr, 1, 0);
  ASSERT_NE(camp, nullptr);
  // The maker returns an untyped pointer, so the current system is cast to the same type before
  // the two are compared.
  EXPECT_EQ(camp, std::static_pointer_cast<void>(velkor::camp::current_system.lock()));
  std::weak_ptr<void> weak = camp;
  camp.reset();
  EXPECT_FALSE(weak.expired());  // the process body holds the camp
  // Mode 4 is not a mode the battle can open, and the maker passes that on as null.
  EXPECT_EQ(velkor::battle::make_camp_menu(nullptr, 4, 0), nullptr);
  velkor::battle::install_camp_hooks({});
  velkor::battle::install_camp_menu_maker({});
}

}  // namespace
