// The battle view as the start-up installs it, on the sample battle's first floor: once its set-up
// has played every unit stands as its actor on its cell's world point, and a played step walks the
// unit's actor onto its new cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "battle/act/orders/actors/movement_orders.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/system.h"
#include "battle/logic/floor/floor_views.h"
#include "battle/sight/object_view.h"
#include "battle/sight/sight_wiring.h"
#include "battle/stratum/floor_structure.h"
#include "battle/stratum/grid.h"
#include "battle_records/bt_config.h"
#include "data/sections/game_data_reset.h"
#include "device/sound/direct_sound.h"
#include "device/sprite/sprite.h"
#include "interface/actor/actor.h"
#include "interface/footer/footer.h"
#include "interface/footer/footer_drawers.h"
#include "interface/view/install_view.h"
#include "interface/view/view_facade.h"
#include "puppet/accessory.h"
#include "puppet/factor_list.h"
#include "puppet/holder/sprite_holder.h"
#include "puppet/implement.h"
#include "puppet/puppet.h"
#include "puppet/shadow.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/headless_device.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace battle = velkor::battle;
using velkor::Interface::view_facade_t;

// Starts a battle on the sample's first floor over a headless device and compares the battle's
// units and objects with the actors the view made for them. Each test changes the battle or sends
// the view a command, then calls advance() so that the queued work reaches the actors before they
// are read. The view maker has to be installed before the floor starts, because the system gets
// its view from it. Configuration, game data, view maker and sound are global, so the fixture
// resets them around every test.
constexpr std::int32_t kPlayer = 10;

class ViewSampleBattle : public test_support::HeadlessDeviceTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only leaves that helper. The wrapper makes it end the set-up
    // too, so later steps do not run without a device or archive.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    battle::config().reset();
    ResetGameData();
    velkor::Interface::install_battle_view();
    system_ = battle_test::StartSampleFirstFloor(kPlayer);
    ASSERT_NE(system_, nullptr);
    ASSERT_TRUE(system_->add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));
    battle::end_setup(*system_);
    // The system owns the view, and this pointer only borrows it. The cast also proves that the
    // installed maker was used, since another kind of view would give null.
    view_ = dynamic_cast<view_facade_t*>(system_->view.get());
    ASSERT_NE(view_, nullptr) << "the installed maker makes the battle view";
    // Ten frames are a third of a second, in which the commands queued by the set-up play before a
    // test looks at the actors.
    for (int frame = 0; frame < 10; ++frame) advance();
  }
  void TearDown() override {
    // The battle goes first, while the game data, sound and device it was started on still exist.
    battle::battle_process().release_body();
    battle::install_view_maker({});
    ResetGameData();
    battle::config().reset();
    DestroyDirectSound();
    SetProgramFolder(L"");
    HeadlessDeviceTest::TearDown();
  }

  // Runs one frame of a thirtieth of a second through the system's own advancers, so 30 calls make
  // one second of play. Both times are set and the frame is marked as running, so nothing in it
  // counts as paused.
  void advance() {
    velkor::inputter::state_t state;
    state.dt = state.elapsed = 1.0 / 30.0;
    state.running = true;
    system_->advancers->advance_all(state);
  }
  // The product of the live opacity factors on the actor's figure.
  static double figure_opacity(const velkor::Interface::actor_t& actor) {
    double product = 1.0;
    for (const auto& factor : velkor::puppet::snapshot_live(actor.puppet->get()->alpha_factors.get()))
      product *= *factor;
    return product;
  }
  // The expected point comes from the low corner of the unit's area through the battle's own
  // conversion, and the comparison is exact, so an actor still on its way to the cell fails.
  static void expect_on_cell(const velkor::Interface::actor_t& actor, const battle::unit::unit_t& unit) {
    const battle::world_point_t cell = battle::grid_point_to_world({unit.area.x0, unit.area.z0});
    EXPECT_EQ(actor.position().x, cell.x);
    EXPECT_EQ(actor.position().y, cell.y);
    EXPECT_EQ(actor.position().z, cell.z);
  }

  // The comma operator makes the temporary home exist before the folder is created. Being declared
  // ahead of the fakes, the folder also outlives them.
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  const scene_test::ScopedFakes fakes_;
  battle::system_t* system_ = nullptr;
  view_facade_t* view_ = nullptr;
};

TEST_F(ViewSampleBattle, APlayedStepWalksTheActorOntoItsNewCellInAQuarterSecond) {
  const std::shared_ptr<battle::unit::unit_t> player = system_->find_player_unit();
  ASSERT_NE(player, nullptr);
  const auto actor = view_->view->find_actor(player->serial);
  ASSERT_NE(actor, nullptr);
  expect_on_cell(*actor, *player);
  const D3DXVECTOR3 before = actor->position();
  // The unit's cell in the battle is moved by hand, and the order built below tells the view about
  // it. Both x edges shift by one, so the area keeps its width.
  player->area = {player->area.x0 + 1, player->area.z0, player->area.x1 + 1, player->area.z1};
  auto step = std::make_shared<battle::act::move_t>();
  step->unit = player->serial;
  step->dest = {player->area.x0, player->area.z0};
  step->dir = 2;
  // NaN stands in place of a length in seconds. The checks expect the actor to have left its old
  // point after 3 frames (0.1 s) and to stand on the new cell after 15 (0.5 s).
  step->duration = std::numeric_limits<double>::quiet_NaN();
  step->sets_pace = 1;
  battle::act::play_orders(system_->view.get(), {step});
  EXPECT_EQ(actor->position(), before) << "the step runs in the frames that follow";
  for (int frame = 0; frame < 3; ++frame) advance();
  EXPECT_NE(actor->position(), before) << "under way";
  for (int frame = 0; frame < 12; ++frame) advance();
  expect_on_cell(*actor, *player);
}

TEST_F(ViewSampleBattle, EveryUnitStandsAsItsActorOnItsCellsWorldPoint) {
  for (int frame = 0; frame < 20; ++frame) advance();
  ASSERT_GE(system_->units.size(), 3u) << "the player and the floor's enemies";
  for (const auto& [serial, unit] : system_->units) {
    SCOPED_TRACE(testing::Message() << "unit " << std::hex << serial << " race " << unit->base_info->id);
    const std::shared_ptr<velkor::Interface::actor_t> actor = view_->view->find_actor(serial);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->puppet, nullptr) << "the sample's actor table has the race";
    const battle::world_point_t cell = battle::grid_point_to_world({unit->area.x0, unit->area.z0});
    EXPECT_EQ(actor->position().x, cell.x);
    EXPECT_EQ(actor->position().y, 0.0f);
    EXPECT_EQ(actor->position().z, cell.z);
    // The figure is placed at the actor's display point, which is held apart from its position, so
    // both are checked: the position against the cell and the figure against the display point.
    EXPECT_EQ(actor->puppet->get()->position.x, actor->display_point().x);
    EXPECT_EQ(actor->puppet->get()->position.z, actor->display_point().z);
    EXPECT_EQ(actor->puppet->get()->category, 'M');
  }
}

// The floor's field value is the shadows' opacity percent: at 1 % a fully opaque figure's shadow
// stayed below the alpha a shadow needs to be drawn at all.
TEST_F(ViewSampleBattle, EveryUnitCastsAVisibleShadowAndOnlyThePlayerCarriesTheSword) {
  const std::shared_ptr<battle::unit::unit_t> player = system_->find_player_unit();
  ASSERT_NE(player, nullptr);
  for (const auto& [serial, unit] : system_->units) {
    SCOPED_TRACE(testing::Message() << "unit " << std::hex << serial);
    const std::shared_ptr<velkor::Interface::actor_t> actor = view_->view->find_actor(serial);
    ASSERT_NE(actor, nullptr);
    velkor::puppet::implement_t* figure = actor->puppet->get();
    ASSERT_NE(figure->shadow, nullptr);
    // Full alpha leaves the floor's opacity as what dims the shadow. The colour is read after
    // draw(), with alpha in its top byte: 1 percent of 255 is about 2 and would fail the check for
    // more than 8.
    figure->shadow->set_alpha(255);
    figure->shadow->draw(figure->position, 1.0f);
    EXPECT_GT(figure->shadow->vertex_colour >> 24, 8u);

    // The tests run from left to right, so a figure with no list, an empty list or a null first
    // entry counts as carrying nothing instead of being dereferenced. Only the first accessory is
    // looked at.
    const bool carries = figure->accessories && !figure->accessories->empty() && figure->accessories->front() &&
                         figure->accessories->front()->model != nullptr;
    // This works in both directions: the player must have the model and every other unit must not.
    EXPECT_EQ(carries, serial == player->serial);
  }
}

// The sample's spike snare lies hidden unless its placement reveals it; its figure is an effect
// that played from the first frame because the view never let the hidden trap's actor fade out.
TEST_F(ViewSampleBattle, AHiddenTrapsFigureStaysInvisibleUntilTheTrapIsRevealed) {
  const velkor::info::unitinf_t* snare = velkor::info::find_unitinf(0x01000012);
  ASSERT_NE(snare, nullptr);
  const std::shared_ptr<battle::unit::unit_t> player = system_->find_player_unit();
  ASSERT_NE(player, nullptr);
  struct Case {
    std::int32_t reveal;
    double opacity;
  };
  // Both snares go on the player's cell, so the actor is looked up by the serial of the object
  // just added and not by its place.
  for (const Case c : {Case{0, 0.0}, Case{1, 1.0}}) {
    SCOPED_TRACE(testing::Message() << "reveal " << c.reveal);
    const battle::system_t::added_lower_t added =
        system_->add_lower(*snare, {player->area.x0, player->area.z0}, 0, c.reveal, nullptr);
    ASSERT_NE(added.object, nullptr);
    for (int frame = 0; frame < 10; ++frame) advance();
    const std::shared_ptr<velkor::Interface::actor_t> actor = view_->view->find_actor(added.object->serial);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->puppet, nullptr);
    EXPECT_EQ(actor->puppet->get()->category, 'E');
    // The comparison is exact, so a fade that is still under way after the ten frames would fail
    // here.
    EXPECT_EQ(figure_opacity(*actor), c.opacity);
    if (c.reveal != 0) continue;

    // Only the hidden snare gets this far. The fade is given 30 frames, one second, and must end
    // at exactly 1.
    system_->view->fade(system_->view->second_driver(), added.object->serial, true, false);
    for (int frame = 0; frame < 30; ++frame) advance();
    EXPECT_EQ(figure_opacity(*actor), 1.0) << "found, the trap shows";
  }
}

// The floor's items and objects are sprite figures; their holder found no motion by the name it
// was asked for, so only their shadows were drawn.
TEST_F(ViewSampleBattle, EveryFloorItemAndObjectPlaysItsStandingMotion) {
  // The floor's own objects come from the battle script; the sample's stop and trap records are
  // placed here on the player's cell.
  const std::shared_ptr<battle::unit::unit_t> player = system_->find_player_unit();
  ASSERT_NE(player, nullptr);
  // Ids without a record are skipped, and each object found is added with reveal 1, so none of
  // them starts out hidden.
  for (const std::int32_t id : {0x01000001, 0x01000002, 0x01000003, 0x01000011, 0x01000013})
    if (const velkor::info::unitinf_t* record = velkor::info::find_unitinf(id))
      system_->add_lower(*record, {player->area.x0, player->area.z0}, 0, 1, nullptr);
  for (int frame = 0; frame < 20; ++frame) advance();
  int sprites = 0;
  for (const auto& entry : system_->lowers.entries) {
    if (!entry.object) continue;
    SCOPED_TRACE(testing::Message() << "object " << std::hex << entry.object->serial);
    const std::shared_ptr<velkor::Interface::actor_t> actor = view_->view->find_actor(entry.object->serial);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->puppet, nullptr);
    auto* holder = dynamic_cast<velkor::puppet::sprite_t*>(actor->puppet->get()->main_holder.get());
    // Figures whose main holder is of another kind have no sprite animation to compare. The count
    // of sprites checked below keeps the test from passing when every object is skipped.
    if (holder == nullptr) continue;
    ++sprites;
    ASSERT_NE(holder->sprite(), nullptr);
    EXPECT_EQ(holder->sprite()->animationName, "STAND");
  }
  EXPECT_GT(sprites, 0) << "the stone and the stalagmites are sprites";
}

// Both were recorded into a play log of the whole battle and never reached the screen.
TEST_F(ViewSampleBattle, TheRadarFollowsTheMapRevealAndAnEnemysStatusReachesItsFooter) {
  velkor::stratum::floor_structure_t& floor = *system_->stratum->structure;
  ASSERT_NE(floor.rogue_map, nullptr);
  // Counts the tiles with the revealed bit set, whatever other radar bits they carry. A full
  // reveal must give the number of tiles, and hiding must bring the count to 0.
  const auto revealed_tiles = [&floor] {
    std::size_t count = 0;
    for (const auto& tile : floor.rogue_map->tiles) count += (tile.radar & velkor::stratum::kRadarRevealed) != 0;
    return count;
  };
  for (const bool reveal : {true, false}) {
    SCOPED_TRACE(reveal ? "revealed" : "hidden again");
    system_->view->radar_reveal(system_->view->first_driver(), reveal);
    for (int frame = 0; frame < 3; ++frame) advance();
    if (reveal) EXPECT_EQ(revealed_tiles(), floor.rogue_map->tiles.size());
    else EXPECT_EQ(revealed_tiles(), 0u);
  }

  std::shared_ptr<battle::unit::unit_t> enemy;
  // Bit 0x100 of the type picks out the enemies. Taking the lowest serial makes the choice
  // independent of the order in which the container is walked.
  for (const auto& [serial, unit] : system_->units)
    if ((unit->type & 0x100) != 0 && (!enemy || serial < enemy->serial)) enemy = unit;
  ASSERT_NE(enemy, nullptr);
  const std::shared_ptr<velkor::Interface::actor_t> actor = view_->view->find_actor(enemy->serial);
  ASSERT_NE(actor, nullptr);
  for (const bool danger : {true, false}) {
    SCOPED_TRACE(danger ? "in danger" : "out of danger");
    // The values 3 and 12 are the same in both passes, so a change in the gauge can only come from
    // the danger flag. Passing true and then false shows that it switches back as well.
    system_->view->enemy_status(system_->view->first_driver(), enemy->serial, "rat", danger, 3.0, 12.0);
    for (int frame = 0; frame < 3; ++frame) advance();
    ASSERT_NE(actor->footer, nullptr);
    const auto* gauge = dynamic_cast<const velkor::Interface::footer_hp_t*>(actor->footer->hp_part.drawer.get());
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->alternate, danger);
  }
}

// An object that appears during play where the player in its corridor cannot see it stays hidden;
// the view was never told, so it showed at once anywhere on the floor.
TEST_F(ViewSampleBattle, AnObjectAppearingOutOfTheCorridorsSightStaysHidden) {
  // The sight hooks are global and are needed by this test alone. The destructor takes them out
  // even when an assertion returns early, so they do not reach the next test.
  struct installed_sight_t {
    installed_sight_t() {
      battle::install_visibility_marks(battle::sight::queue_visibility_marks);
      battle::sight::install_object_view();
    }
    ~installed_sight_t() {
      battle::install_visibility_marks({});
      battle::logic::visibility_applier() = {};
    }
  } sight;
  const velkor::info::unitinf_t* snare = velkor::info::find_unitinf(0x01000012);
  ASSERT_NE(snare, nullptr);
  const std::shared_ptr<battle::unit::unit_t> player = system_->find_player_unit();
  ASSERT_NE(player, nullptr);
  const velkor::stratum::floor_structure_t& floor = *system_->stratum->structure;
  battle::grid_point_t corridor{-1, -1};
  // Finds the first open cell, row by row. An x of -1 means none found yet, and since both loops
  // test it, the first hit ends them both.
  for (std::int32_t z = 0; z < static_cast<std::int32_t>(floor.height) && corridor.x < 0; ++z)
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(floor.width) && corridor.x < 0; ++x)
      if (floor.is_open_cell({x, z})) corridor = {x, z};
  ASSERT_GE(corridor.x, 0) << "the sample floor has corridors";
  battle::grid_point_t far = corridor;
  // Finds the room cell farthest from the corridor, counted in steps along x and z: from (5, 5)
  // the cell (9, 2) is 4 + 3 = 7 away. Only a strictly greater distance replaces the choice, so
  // the first of equals stays.
  for (std::int32_t z = 0; z < static_cast<std::int32_t>(floor.height); ++z)
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(floor.width); ++x)
      if (floor.room_index_at({x, z}) >= 0 &&
          std::abs(x - corridor.x) + std::abs(z - corridor.z) > std::abs(far.x - corridor.x) + std::abs(far.z - corridor.z))
        far = {x, z};
  // The area's upper edges lie one past the cell, so this covers a single cell. The player has to
  // stand here before the objects are added, because their visibility is judged from this place.
  player->area = {corridor.x, corridor.z, corridor.x + 1, corridor.z + 1};

  struct Case {
    const char* where;
    battle::grid_point_t cell;
    double opacity;
  };
  // Both snares are added with reveal 1, so the far one is hidden by sight and not by its own
  // setting. The near one lies on the player's own cell.
  for (const Case c : {Case{"far out of sight", far, 0.0}, Case{"beside the player", corridor, 1.0}}) {
    SCOPED_TRACE(c.where);
    const battle::system_t::added_lower_t added = system_->add_lower(*snare, c.cell, 0, 1, nullptr);
    ASSERT_NE(added.object, nullptr);
    for (int frame = 0; frame < 30; ++frame) advance();
    const std::shared_ptr<velkor::Interface::actor_t> actor = view_->view->find_actor(added.object->serial);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->puppet, nullptr);
    EXPECT_EQ(figure_opacity(*actor), c.opacity);
  }
}

}  // namespace

// The floor start hands the view the battle-wide marks: the kinds the player senses, lit on the
// radar wherever their units stand. The command showed nothing, so a sensing difficulty or gear
// lit no unit until its word changed during play.
TEST_F(ViewSampleBattle, TheBattleWideMarksLightTheSensedKindsOutOfSightOnTheFloorStart) {
  const std::shared_ptr<battle::unit::player_unit_t> player = system_->get_player();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(system_->conditions.values, nullptr);
  std::vector<std::shared_ptr<velkor::Interface::actor_t>> enemies;
  for (const auto& [serial, unit] : system_->units) {
    if ((unit->type & 0x100) == 0) continue;
    const std::shared_ptr<velkor::Interface::actor_t> actor = view_->view->find_actor(serial);
    ASSERT_NE(actor, nullptr);
    const std::int32_t kind = actor->marker.effective_kind;
    // Keeps the enemies that are neither in sight nor revealed, so that nothing but the
    // battle-wide marks can light them. Actors with a kind outside 1 to 12 are left out.
    if (!actor->marker.in_sight && !actor->marker.revealed && kind >= 1 && kind <= 12) enemies.push_back(actor);
  }
  ASSERT_FALSE(enemies.empty()) << "the sample floor has enemies the player does not see";

  struct Case {
    const char* what;
    std::uint32_t word;
    bool lit;
  };
  // Bit 0 reveals the map's cells, not units; bits 1 to 6 light the unit kinds.
  for (const Case c : {Case{"every kind sensed", 0x7E, true}, Case{"the map only", 0x01, false},
                       Case{"nothing sensed", 0x00, false}}) {
    SCOPED_TRACE(c.what);
    (*system_->conditions.values)[2] = c.word;
    // The order matters: the word is written, update() takes it in, and only then does the floor
    // start status hand it to the view.
    system_->conditions.update();
    system_->show_floor_start_status(player);
    for (int frame = 0; frame < 3; ++frame) advance();
    // Checks that the word arrived whole before looking at single markers, which tells a lost
    // command from a wrong choice of kinds. With 0x01 the flags are not zero, yet no enemy may be
    // lit.
    EXPECT_EQ(view_->view->display_flags, static_cast<std::int32_t>(c.word));
    for (const auto& actor : enemies) {
      SCOPED_TRACE(testing::Message() << "unit " << std::hex << static_cast<std::int32_t>(actor->marker.unit)
                                      << " kind " << actor->marker.effective_kind);
      EXPECT_EQ(actor->marker.lit, c.lit);
    }
  }
}
