// The bridge view on the sample battle's first floor: one puppet of its race's figure for each
// unit, standing on the unit's cell and facing its way, following the unit every frame and
// dropped when the unit leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "battle_records/bt_config.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/system.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"
#include "data/sections/game_data_reset.h"
#include "device/sound/direct_sound.h"
#include "interface/puppet_bridge_view.h"
#include "model/instance/model.h"
#include "puppet/holder/model_holder.h"
#include "puppet/accessory.h"
#include "puppet/puppet.h"
#include "puppet/shadow.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace battle = velkor::battle;
using velkor::Interface::puppet_bridge_view_t;

constexpr std::int32_t kPlayer = 10;

// Each test starts from reset game data and a reset battle configuration, and calls start_battle
// itself once SetUp has installed the bridge view's maker.
class PuppetBridgeView : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    battle::config().reset();
    ResetGameData();
    // The maker has to be in place before a battle starts, since start_battle expects the system's
    // view to be the bridge view.
    velkor::Interface::install_puppet_bridge_view();
  }
  void TearDown() override {
    // The battle goes first, while the device and sound its puppets may use still exist. The view
    // maker is global, so it is cleared as well, or later tests would inherit it.
    battle::battle_process().release_body();
    battle::install_view_maker({});
    ResetGameData();
    battle::config().reset();
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // The sample's first floor with its enemies, its set-up played through the bridge view.
  void start_battle() {
    // The ASSERT macros return only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop before they use a null system_ or view_.
    system_ = battle_test::StartSampleFirstFloor(kPlayer);
    ASSERT_NE(system_, nullptr);
    ASSERT_TRUE(system_->add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));
    battle::end_setup(*system_);
    // The cast gives null if the battle was built with some other kind of view, so it also checks
    // that the installed maker was used.
    view_ = dynamic_cast<puppet_bridge_view_t*>(system_->view.get());
    ASSERT_NE(view_, nullptr);
  }

  // Plays one running frame of 1/30 s. Changes that a test writes into a unit are looked for on
  // its puppet after this call.
  static void advance(battle::system_t& system) {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = 1.0 / 30.0;
    state.running = true;
    system.advancers->advance_all(state);
  }

  // Cells are 5 world units apart and the grid is centred near the origin, with z running against
  // the row number. On an 8 x 6 grid, cell (3, 2) gives x = (3 - 4) * 5 = -5 and z = (2 - 2) * -5
  // = 0, while row 3 would give z = -5. Only the area's first corner counts.
  static void expect_on_cell(const velkor::puppet::puppet_t& puppet, const battle::unit::unit_t& unit) {
    const battle::grid_size_t grid = battle::current_grid_size();
    const float x = (static_cast<float>(unit.area.x0) - static_cast<float>(grid.width) / 2.0f) * 5.0f;
    const float z = (static_cast<float>(unit.area.z0) - (static_cast<float>(grid.height) / 2.0f - 1.0f)) * -5.0f;
    EXPECT_FLOAT_EQ(puppet.get()->position.x, x);
    EXPECT_FLOAT_EQ(puppet.get()->position.y, 0.0f);
    EXPECT_FLOAT_EQ(puppet.get()->position.z, z);
  }

  // The comma operator sets up the temporary home before the folder is made, and as a member
  // initialiser this runs before SetUp.
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  const scene_test::ScopedFakes fakes_;
  // Neither pointer owns its object: the view belongs to the system, and both are not to be used
  // once TearDown has released the battle's body.
  battle::system_t* system_ = nullptr;
  puppet_bridge_view_t* view_ = nullptr;
};

}  // namespace

TEST_F(PuppetBridgeView, EveryUnitStandsAsAPuppetOfItsRacesFigureOnItsCell) {
  ASSERT_NO_FATAL_FAILURE(start_battle());
  battle::system_t& system = *system_;
  puppet_bridge_view_t* view = view_;

  // The minimum keeps the loop below from passing with little or nothing to check.
  ASSERT_GE(system.units.size(), 3u) << "the player and the floor's enemies";
  EXPECT_EQ(view->puppets.size(), system.units.size());
  for (const auto& [serial, unit] : system.units) {
    SCOPED_TRACE(testing::Message() << "unit " << std::hex << serial << " race " << unit->base_info->id);
    const auto found = view->puppets.find(serial);
    ASSERT_NE(found, view->puppets.end());
    const velkor::puppet::puppet_t& puppet = *found->second;
    EXPECT_EQ(puppet.get()->category, 'M');
    auto* holder = dynamic_cast<velkor::puppet::model_t*>(puppet.get()->main_holder.get());
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->model(), nullptr) << "mesh\\" << velkor::Interface::race_figure_name(unit->base_info->id) << ".x";
    EXPECT_NE(puppet.get()->entry, nullptr) << "the figure's btPuppet entry";
    // The passive is held weakly, so it is locked and compared by address: the motion playing must
    // be the stand request itself, not another one like it.
    EXPECT_EQ(puppet.get()->current_passive.lock(), puppet.get()->stand_request);
    expect_on_cell(puppet, *unit);
    // The direction number becomes a grid step and the step an angle, the same conversion the
    // other facing checks use.
    EXPECT_FLOAT_EQ(holder->facing_angle,
                    battle::grid_vector_angle(battle::dir_step(static_cast<std::uint32_t>(unit->dir))));
    const velkor::puppet::implement_t::shadow_t* shadow = puppet.get()->shadow.get();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->size, 1.0f);
    EXPECT_EQ(shadow->opacity_percent, 100.0f);
    EXPECT_FALSE(shadow->has_offset);
    EXPECT_EQ(shadow->follow.size(), 2u) << "under the figure's feet";
    const auto* accessories = puppet.get()->accessories.get();
    // Units other than the player have no accessory list at all, which is a null pointer and not
    // an empty list.
    if (serial != system.get_player_serial()) {
      EXPECT_EQ(accessories, nullptr);
      continue;
    }
    ASSERT_NE(accessories, nullptr);
    ASSERT_EQ(accessories->size(), 1u);
    ASSERT_NE((*accessories)[0], nullptr);
    EXPECT_STREQ((*accessories)[0]->name.c_str(), "sword");
    EXPECT_NE((*accessories)[0]->model, nullptr) << "mesh\\sword.x";
  }
}

TEST_F(PuppetBridgeView, PuppetsFollowTheirUnitsAndGoWhenTheUnitsLeave) {
  ASSERT_NO_FATAL_FAILURE(start_battle());
  battle::system_t& system = *system_;
  puppet_bridge_view_t* view = view_;
  const std::shared_ptr<battle::unit::unit_t> player = system.find_player_unit();
  ASSERT_NE(player, nullptr);
  // This puppet and its holder are kept across the frames, so the checks below also show that the
  // view moves the existing puppet and does not put a new one in its place.
  const std::shared_ptr<velkor::puppet::puppet_t> puppet = view->puppets.at(player->serial);
  auto* holder = puppet->get()->main_holder.get();

  // Both corners shift together, so the unit keeps its size. One column and two rows further
  // should carry the puppet by +5 in x and -10 in z.
  player->area = {player->area.x0 + 1, player->area.z0 + 2, player->area.x1 + 1, player->area.z1 + 2};
  player->dir = 2;
  advance(system);
  expect_on_cell(*puppet, *player);
  EXPECT_FLOAT_EQ(holder->facing_angle, battle::grid_vector_angle(battle::dir_step(2)));
  // A unit with no direction keeps its puppet's facing.
  player->dir = 8;
  advance(system);
  EXPECT_FLOAT_EQ(holder->facing_angle, battle::grid_vector_angle(battle::dir_step(2)));

  std::int32_t enemy = 0;
  // Takes the last unit in the map that is not the player. Zero stands for none found, which the
  // assertion after the loop rules out.
  for (const auto& [serial, unit] : system.units) {
    if (unit != player) enemy = serial;
  }
  ASSERT_NE(enemy, 0);
  // A weak pointer lets the test see the puppet destroyed without keeping it alive itself.
  const std::weak_ptr<velkor::puppet::puppet_t> watched = view->puppets.at(enemy);
  view->erase_actor(view->second_driver(), enemy);
  // The erasure was handed to the second driver, so that driver is run until it reports nothing
  // left to do, for at most ten steps of half a second.
  for (int step = 0; step < 10 && view->second_driver().drive(0.5); ++step) {
  }
  EXPECT_EQ(view->puppets.count(enemy), 0u);
  EXPECT_TRUE(watched.expired());
  // Only the view was told to erase, so the battle still counts the unit and the puppets are one
  // fewer.
  EXPECT_EQ(view->puppets.size(), system.units.size() - 1);
}

// The sword is shown through requests that the list holds weakly. One frame is played first, then
// the newest request must still be alive, meaning that something besides the list owns it while
// the player stands.
TEST_F(PuppetBridgeView, ThePlayersStandingMotionShowsTheSword) {
  ASSERT_NO_FATAL_FAILURE(start_battle());
  const std::shared_ptr<battle::unit::unit_t> player = system_->find_player_unit();
  ASSERT_NE(player, nullptr);
  velkor::puppet::implement_t& puppet = *view_->puppets.at(player->serial)->get();
  ASSERT_NE(puppet.accessories, nullptr);
  const velkor::puppet::implement_t::accessory_t& sword = *(*puppet.accessories)[0];
  advance(*system_);
  EXPECT_EQ(puppet.current_passive.lock(), puppet.stand_request);
  ASSERT_FALSE(sword.show_requests.empty());
  EXPECT_FALSE(sword.show_requests.back().expired());
}
