// The sample battle's first floor set up under the battle view: once its set-up has played,
// every unit stands as its actor on its cell's world point.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "battle/core/controller_hooks.h"
#include "battle/core/system.h"
#include "battle/stratum/grid.h"
#include "battle_records/bt_config.h"
#include "data/sections/game_data_reset.h"
#include "device/sound/direct_sound.h"
#include "interface/actor/actor.h"
#include "interface/view/view_facade.h"
#include "puppet/puppet.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

namespace battle = velkor::battle;
using velkor::Interface::view_facade_t;

// Starts the sample battle's first floor with a real view, adds the enemies, ends the set-up and
// steps one second of frames before it compares each unit with its actor. The fixture fills
// process-wide state that the battle reads as it starts: the unpacked archive, the sound device,
// the configuration, the game data and the view maker. The tear-down releases the battle first and
// clears that state after it.
constexpr std::int32_t kPlayer = 10;

class ActorSampleBattle : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    battle::config().reset();
    ResetGameData();
    // The maker has to be in place before the battle starts, as the system gets its view from it.
    // The system itself fills all four links.
    battle::install_view_maker([](battle::system_t& system) -> std::unique_ptr<velkor::Interface::interface_t> {
      const velkor::Interface::implement_t::links_t links{&system, &system, &system, &system};
      return std::make_unique<view_facade_t>(links, *system.advancers);
    });
  }
  void TearDown() override {
    // The battle goes while the view maker, the game data and the sound device are still there,
    // since its view and actors may use them as they are destroyed.
    battle::battle_process().release_body();
    battle::install_view_maker({});
    ResetGameData();
    battle::config().reset();
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // The comma runs the home redirection before the folder is made, and the member takes the folder
  // as its value.
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  const scene_test::ScopedFakes fakes_;
};

TEST_F(ActorSampleBattle, EveryUnitStandsAsItsActorOnItsCellsWorldPoint) {
  battle::system_t* system = battle_test::StartSampleFirstFloor(kPlayer);
  ASSERT_NE(system, nullptr);
  ASSERT_TRUE(system->add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));
  battle::end_setup(*system);
  // The system holds its view by the interface type; the cast succeeds because the installed maker
  // builds this very facade.
  auto* view = dynamic_cast<view_facade_t*>(system->view.get());
  ASSERT_NE(view, nullptr);
  // Thirty steps of 1/30 s give the queued set-up commands one second to play; before that an
  // actor need not be on its cell.
  for (int frame = 0; frame < 30; ++frame) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = 1.0 / 30.0;
    state.running = true;
    system->advancers->advance_all(state);
  }

  ASSERT_GE(system->units.size(), 3u) << "the player and the floor's enemies";
  for (const auto& [serial, unit] : system->units) {
    SCOPED_TRACE(testing::Message() << "unit " << std::hex << serial << " race " << unit->base_info->id);
    const std::shared_ptr<velkor::Interface::actor_t> actor = view->view->find_actor(serial);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->puppet, nullptr) << "the sample's actor table has the race";
    const battle::world_point_t cell = battle::grid_point_to_world({unit->area.x0, unit->area.z0});
    EXPECT_EQ(actor->position().x, cell.x);
    EXPECT_EQ(actor->position().y, 0.0f);
    EXPECT_EQ(actor->position().z, cell.z);
    // The puppet follows the actor's display point, which is asked for separately from its logical
    // position.
    EXPECT_EQ(actor->puppet->get()->position.x, actor->display_point().x);
    EXPECT_EQ(actor->puppet->get()->position.z, actor->display_point().z);
    EXPECT_EQ(actor->puppet->get()->category, 'M');
  }
}

}  // namespace
