/*
 * These tests call the battle system's status display functions and check which commands reach the
 * recording view. A test starts a battle into system_, builds the units it needs, clears play_log
 * and makes the call, then compares operations, queues, numbers and text. Clearing comes after the
 * units are made, so that nothing recorded during setup is counted. The view is reached through
 * system_, so a battle must have been started before a player is made or the log is read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "battle/core/recording_view.h"
#include "battle/unit/creation.h"
#include "data/sections/game_variables.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace unit = velkor::battle::unit;
using velkor::Interface::played_command_t;
using velkor::Interface::recording_view_t;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kCompanion = 0x21000002;
constexpr std::int32_t kEnemy = 0x21000003;
constexpr std::int32_t kTrap = 0x21000004;

// The category is copied as four raw bytes to offset 4 of an otherwise ordinary test record;
// memcpy keeps the write free of alignment and aliasing trouble.
velkor::info::unitinf_t WithCategory(std::int32_t id, std::int32_t category) {
  auto record = battle_test::UnitInfo(id);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 4, &category, sizeof category);
  return record;
}

class PresentationTest : public battle_test::BattleSystemTest {
 protected:
  // The unit table has to be written before a test makes units, because they are built from the
  // records that find_unitinf returns. Ids 10 and 11 get the same category, so a difference
  // between them can come only from the id.
  void SetUp() override {
    BattleSystemTest::SetUp();
    auto enemy = battle_test::UnitInfo(kEnemy);
    reinterpret_cast<std::uint8_t*>(&enemy)[0x4A] = 0x80;
    auto trap = battle_test::UnitInfo(kTrap);
    trap.kind = 12;
    reinterpret_cast<std::uint8_t*>(&trap)[0x47] = 0x01;
    Write<velkor::info::unitinf_t>("btUnit", {WithCategory(10, 0x21FFFFFF), WithCategory(11, 0x21FFFFFF),
                                              WithCategory(kPlayerRace, 0x21000005), battle_test::UnitInfo(kCompanion),
                                              enemy, trap});
  }
  // Needs system_ set and an id from the table above. The player is also stored in the system's
  // unit map under its serial, so the map and the caller share ownership.
  std::shared_ptr<unit::player_unit_t> Player(std::int32_t id) {
    auto player = velkor::battle::make_player_unit(velkor::battle::make_object_args(
        system_, counter_, velkor::info::find_unitinf(id), {2, 2}, 4, system_->seeds, 1, nullptr));
    system_->units[player->serial] = player;
    return player;
  }
  // The cast is unchecked and relies on the fixture's battles using a recording view.
  recording_view_t& View() { return static_cast<recording_view_t&>(*system_->view); }
  // Gives the operation names in play order; a null queue name takes every queue.
  std::vector<std::string> Operations(const char* queue = nullptr) {
    std::vector<std::string> operations;
    for (const played_command_t& command : View().play_log)
      if (queue == nullptr || command.queue == queue) operations.push_back(command.operation);
    return operations;
  }
  // Joins the numbers of all sign commands into one list, so two commands with a pair each read
  // the same as one command with four numbers.
  std::vector<double> Signs() {
    std::vector<double> signs;
    for (const played_command_t& command : View().play_log)
      if (command.operation == "sign") signs.insert(signs.end(), command.numbers.begin(), command.numbers.end());
    return signs;
  }

  // Stays null until the test body starts its battle; SetUp does not do it.
  velkor::battle::system_t* system_ = nullptr;
  std::int32_t counter_ = 1;
};

// With 4 MP the panel is first built with 3, then queue B shows 4 and flashes pip 3, which is the
// fourth when counting from zero. The first call leaves mp_gained false, so the second builds the
// panel with 4 at once and puts nothing on queue B.
TEST_F(PresentationTest, TheFloorStartShowsTheMpGainOnce) {
  system_ = &StartBattle(true, true);
  velkor::data::set_ivalue(14, 10);
  velkor::data::player_status().get_for_write().mp = 4;
  // 7.9 tells truncation from rounding: the gauge must show 7, not 8.
  velkor::data::player_status().get_for_write().dp = 7.9f;
  auto player = Player(kPlayerRace);
  View().play_log.clear();
  system_->show_floor_start_status(player);
  ASSERT_FALSE(View().play_log.empty());
  const played_command_t& panel = View().play_log[0];
  EXPECT_EQ(panel.operation, "build");
  EXPECT_EQ(panel.numbers[2], 3.0) << "the MP built one lower";
  EXPECT_EQ(Operations("A"), (std::vector<std::string>{"battle_conditions", "radar_reveal", "show_dp"}));
  EXPECT_EQ(Operations("B"), (std::vector<std::string>{"wait_time", "show_mp", "flash_mp", "sound"}));
  EXPECT_EQ(View().play_log.back().operation, "gauge_follow_up");
  // This loop checks only the commands it meets; the two queue lists above are what prove that
  // each one was played.
  for (const played_command_t& command : View().play_log) {
    if (command.operation == "sound") {
      EXPECT_EQ(command.text, "sc299");
    } else if (command.operation == "show_mp") {
      EXPECT_EQ(command.numbers[0], 4.0) << "the MP rises by one";
    } else if (command.operation == "flash_mp") {
      EXPECT_EQ(command.numbers, (std::vector<double>{3.0})) << "the new pip flashes";
    } else if (command.operation == "show_dp") {
      EXPECT_EQ(command.numbers, (std::vector<double>{7.0, 1.0}));
    }
  }
  EXPECT_FALSE(system_->mp_gained);

  View().play_log.clear();
  system_->show_floor_start_status(player);
  EXPECT_TRUE(Operations("B").empty());
  EXPECT_EQ(View().play_log[0].numbers[2], 4.0);
}

// The first call finds neither a player nor a companion entry and records nothing, so the log
// needs no second clearing. An entry in the valets section is then enough for the follow-up,
// although no companion unit was made.
TEST_F(PresentationTest, TheDpGaugeWithoutAPlayerFollowsTheCompanionList) {
  system_ = &StartBattle();
  View().play_log.clear();
  system_->show_dp_gauge(system_->view->first_driver());
  EXPECT_TRUE(View().play_log.empty());
  velkor::data::valets_section().modify()[kCompanion].unit_id = kCompanion;
  system_->show_dp_gauge(system_->view->first_driver());
  EXPECT_EQ(Operations(), (std::vector<std::string>{"gauge_follow_up"}));
}

TEST_F(PresentationTest, SignIdsFollowTheCategoryAndTheInformationFlag) {
  system_ = &StartBattle();
  // The signs are pairs of position and id. Category 0x21000005 gives 0x2E000005 and 0x30000005,
  // sharing the low part 5. The ids fit a double exactly, so comparing with equality is sound.
  struct {
    std::int32_t id;
    std::vector<double> signs;
  } const cases[] = {{11, {}},
                     {10, {0.0, static_cast<double>(0x2E000020), 1.0, static_cast<double>(0x30000020)}},
                     {kPlayerRace, {0.0, static_cast<double>(0x2E000005), 1.0, static_cast<double>(0x30000005)}}};
  for (const auto& c : cases) {
    auto player = Player(c.id);
    View().play_log.clear();
    system_->queue_valet_status(system_->view->first_driver(), *player, 0);
    EXPECT_EQ(Signs(), c.signs) << c.id;
    EXPECT_EQ(Operations().front(), "npc_status") << c.id;
  }
  auto enemy = battle_test::MakeUnit(system_, *velkor::info::find_unitinf(kEnemy), {1, 1}, counter_);
  View().play_log.clear();
  system_->queue_valet_status(system_->view->first_driver(), *enemy, 2);
  EXPECT_EQ(Signs(), (std::vector<double>{0.0, static_cast<double>(0x34000003)}));
}

TEST_F(PresentationTest, CompanionsGetTheirPanelOutsidePlayAndMarksShowAnAura) {
  system_ = &StartBattle();
  unit::valet_args_t args;
  // Only the base part of the arguments is assigned here; order belongs to the derived type and is
  // set separately, coming back as the fifth number of the cockpit command.
  static_cast<unit::object_args_t&>(args) = velkor::battle::make_object_args(
      system_, counter_, velkor::info::find_unitinf(kCompanion), {1, 1}, 4, system_->seeds, 0x102, nullptr);
  args.order = 4;
  auto valet = velkor::battle::make_valet_unit(args);
  View().play_log.clear();
  system_->queue_valet_status(system_->view->first_driver(), *valet, 0);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"add_valet_cockpit", "npc_status"}));
  EXPECT_EQ(View().play_log[0].numbers[4], 4.0);

  valet->get_controller().mark = 1;
  View().play_log.clear();
  system_->queue_valet_status(system_->view->first_driver(), *valet, 2);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"change_aura", "npc_status"}));
  EXPECT_EQ(View().play_log[1].numbers[0], 1.0);
}

TEST_F(PresentationTest, HiddenTrapsFadeUnlessTheDifficultyShowsThem) {
  system_ = &StartBattle();
  unit::trap_args_t args;
  args.owner = system_;
  args.serial = unit::take_serial(counter_);
  args.info = velkor::info::find_unitinf(kTrap);
  args.ext = true;
  auto trap = velkor::battle::make_ltrap(args);
  View().play_log.clear();
  system_->queue_lower_status(system_->view->first_driver(), *trap, 0);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"fade", "footer_text"}));
  EXPECT_EQ(View().play_log[0].numbers, (std::vector<double>{0.0, 1.0}));

  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  difficulty.flags = 0x01;
  // The system keeps a plain pointer to this local record, so it is set back to null before the
  // test body ends and the record goes out of scope.
  system_->difficulty = &difficulty;
  View().play_log.clear();
  system_->queue_lower_status(system_->view->first_driver(), *trap, 0);
  EXPECT_EQ(Operations(), (std::vector<std::string>{"footer_text"}));
  system_->difficulty = nullptr;
}

}  // namespace
