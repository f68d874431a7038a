/*
 * Tests the parts of a battle that create and remove units: the stage rank asked of a Lua
 * function, the skill that rank adds, the companion walks, the removal of surplus players and the
 * queueing of a unit's appearance. The tests start a battle, build units through the creation
 * functions and check either the system's own containers or the play log of the recording view.
 * The fixture owns the Lua state and lends it to the scripted fakes, so the pointer there must be
 * cleared whenever the state is closed.
 */
#include "battle/unit/creation.h"

#include <gtest/gtest.h>

#include "battle/core/recording_view.h"
#include "battle/core/stage_rank.h"
#include "data/party/player_status_record.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

namespace unit = velkor::battle::unit;
using velkor::Interface::played_command_t;
using velkor::Interface::recording_view_t;

constexpr std::int32_t kPlayerRace = 0x21000001;
constexpr std::int32_t kCompanion = 0x21000002;
constexpr std::int32_t kEnemy = 0x21000003;

class CreationTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kPlayerRace), battle_test::UnitInfo(kCompanion),
                                              battle_test::UnitInfo(kEnemy), battle_test::UnitInfo(kCompanion + 10)});
  }
  // The base tear-down runs first, while the Lua state is still open. Clearing the fake's pointer
  // afterwards keeps a closed state from being called.
  void TearDown() override {
    BattleSystemTest::TearDown();
    if (state_ != nullptr) lua_close(state_);
    fakes_.script.state = nullptr;
  }
  // A state whose "BTL_GetStageRank" runs `body` and counts its calls in "asked".
  void Script(const char* body) {
    // Each call makes a new state, so a caller that scripts twice closes the previous one first,
    // as the rank test's loop does.
    state_ = luaL_newstate();
    luaL_openlibs(state_);
    const std::string source = std::string("asked = 0\nfunction BTL_GetStageRank(kind) asked = asked + 1 ") + body + " end";
    ASSERT_EQ(luaL_dostring(state_, source.c_str()), 0);
    fakes_.script.state = state_;
  }
  int Asked() {
    lua_getfield(state_, LUA_GLOBALSINDEX, "asked");
    const int asked = static_cast<int>(lua_tointeger(state_, -1));
    lua_pop(state_, 1);
    return asked;
  }
  std::shared_ptr<unit::valet_unit_t> Valet(std::int32_t id, std::uint32_t order) {
    unit::valet_args_t args;
    static_cast<unit::object_args_t&>(args) =
        velkor::battle::make_object_args(system_, counter_, velkor::info::find_unitinf(id), {1, 1}, 4, system_->seeds, 0x102, nullptr);
    args.order = order;
    return velkor::battle::make_valet_unit(args);
  }
  recording_view_t& View() { return static_cast<recording_view_t&>(*system_->view); }

  lua_State* state_ = nullptr;
  velkor::battle::system_t* system_ = nullptr;
  std::int32_t counter_ = 1;
};

TEST_F(CreationTest, TheStageRankIsAskedOnceAndFallsBackToOne) {
  // The number 3 is taken as it is. 0 rises to 1, the string '3' is not converted, and an error or
  // a missing result also gives 1.
  struct {
    const char* body;
    std::int32_t rank;
  } const cases[] = {{"return 3", 3}, {"return 0", 1}, {"return '3'", 1}, {"error('no rank')", 1}, {"", 1}};
  for (const auto& c : cases) {
    Script(c.body);
    // The rank is remembered by the system, failures included, so each case needs a battle of its
    // own to be asked again.
    system_ = &StartBattle();
    const int top = lua_gettop(state_);
    EXPECT_EQ(system_->get_stage_rank(), c.rank) << c.body;
    EXPECT_EQ(system_->get_stage_rank(), c.rank) << c.body;
    EXPECT_EQ(Asked(), 1) << c.body;
    EXPECT_EQ(lua_gettop(state_), top) << c.body;
    EndBattle();
    lua_close(state_);
    state_ = nullptr;
    fakes_.script.state = nullptr;
  }
  system_ = &StartBattle();
  EXPECT_EQ(system_->get_stage_rank(), 1) << "no script state";
  EXPECT_FALSE(velkor::battle::call_opened_kotodama(nullptr, 1).success);
}

TEST_F(CreationTest, StageRankThreeAddsItsSkillToUnitsOfTheSecondTable) {
  Script("return 3");
  system_ = &StartBattle();
  auto enemy = battle_test::MakeUnit(system_, *velkor::info::find_unitinf(kEnemy), {1, 1}, counter_);
  // Set before the skill list is requested, since the rank's skill depends on this type.
  enemy->type = 0x200;
  const auto skills = enemy->get_skill_list()->skills;
  ASSERT_EQ(skills.size(), 1u);
  EXPECT_EQ(skills[0].entry->skill_id, 0x100801B3);
  EXPECT_EQ(skills[0].entry->to, 32767);
  EXPECT_EQ(skills[0].entry->rate, 100.0f);
}

TEST_F(CreationTest, CompanionWalksSkipGoneCompanionsAndOnlyTheOutermostErases) {
  system_ = &StartBattle();
  EXPECT_FALSE(system_->has_companion());
  auto first = Valet(kCompanion, 1);
  auto gone = Valet(kCompanion + 10, 2);
  std::vector<std::shared_ptr<unit::valet_unit_t>> list{first, gone};
  system_->add_valets(list);
  // The list and gone are the last owners, so the companion dies while its entry stays in
  // valet_order; the entries themselves keep nothing alive.
  list.clear();
  gone.reset();
  std::size_t nested_size = 0;
  std::vector<std::shared_ptr<unit::unit_t>> collected;
  system_->collect_counted_companions(false, [&](std::shared_ptr<unit::unit_t> valet) {
    // has_companion walks the same list inside the outer walk. Erasing here would pull entries
    // from under the outer iteration, so it is deferred: the callback still sees 2 entries, and 1
    // is left once the outermost walk has ended.
    EXPECT_TRUE(system_->has_companion());
    nested_size = system_->valet_order.size();
    collected.push_back(valet);
  });
  EXPECT_EQ(nested_size, 2u) << "a nested walk only skips";
  EXPECT_EQ(system_->valet_order.size(), 1u) << "the outer walk erased the gone entry";
  EXPECT_EQ(collected, (std::vector<std::shared_ptr<unit::unit_t>>{first}));
  EXPECT_EQ(system_->walk_depth, 0);

  EXPECT_TRUE(system_->has_living_companion());
  // 0.5 is above zero yet counts as not living, so the walk limited to living companions collects
  // nothing. The entry itself stays, and refresh_companions still visits it.
  first->store_valet_hp(0.5);
  EXPECT_FALSE(system_->has_living_companion());
  collected.clear();
  system_->collect_counted_companions(true, [&](std::shared_ptr<unit::unit_t> valet) { collected.push_back(valet); });
  EXPECT_TRUE(collected.empty());
  EXPECT_EQ(velkor::battle::find_entry_of(system_->valet_order, first.get()), system_->valet_order.begin());
  std::vector<std::int32_t> refreshed;
  system_->refresh_companions([&](unit::valet_unit_t& valet) { refreshed.push_back(valet.serial); });
  EXPECT_EQ(refreshed, (std::vector<std::int32_t>{first->serial}));
}

TEST_F(CreationTest, OtherPlayersAreRemovedWithTheirActors) {
  system_ = &StartBattle();
  const auto make_player = [&] {
    return velkor::battle::make_player_unit(velkor::battle::make_object_args(
        system_, counter_, velkor::info::find_unitinf(kPlayerRace), {2, 2}, 4, system_->seeds, 1, nullptr));
  };
  auto old_player = make_player();
  auto new_player = make_player();
  auto enemy = battle_test::MakeUnit(system_, *velkor::info::find_unitinf(kEnemy), {1, 1}, counter_);
  system_->units[old_player->serial] = old_player;
  system_->units[new_player->serial] = new_player;
  system_->units[enemy->serial] = enemy;
  // A null entry must not stop the removal. The final size of 2 is the new player and the enemy,
  // so this entry goes along with the old player.
  system_->units[0x20FFFFFF] = nullptr;
  system_->remove_other_players(new_player, system_->view->first_driver());
  EXPECT_EQ(system_->units.size(), 2u);
  EXPECT_EQ(system_->units.count(old_player->serial), 0u);
  EXPECT_EQ(View().play_log.back(), (played_command_t{"A", "erase_actor", old_player->serial, {}, ""}));
}

TEST_F(CreationTest, AppearancesQueueOnTheFirstDriverDuringSetUpAndElsewhereAfter) {
  system_ = &StartBattle();
  auto enemy = battle_test::MakeUnit(system_, *velkor::info::find_unitinf(kEnemy), {1, 1}, counter_);
  // A set pointer marks the set-up as still running, and resetting it below ends that phase.
  system_->setup_hold = std::make_shared<int>(0);
  View().play_log.clear();
  system_->queue_unit_appearance(*enemy);
  ASSERT_GE(View().play_log.size(), 2u);
  EXPECT_EQ(View().play_log[0].operation, "add_actor");
  EXPECT_EQ(View().play_log[0].queue, "after");
  EXPECT_EQ(View().play_log[1].operation, "npc_status");
  EXPECT_NE(View().find_actor(enemy->serial), nullptr);

  system_->setup_hold.reset();
  View().play_log.clear();
  system_->queue_npc_appearance(*enemy, true);
  EXPECT_FALSE(View().play_log.empty()) << "the idle second driver plays it at once";

  View().play_log.clear();
  // With false the commands are only queued, so the log stays empty and the returned handle shows
  // whether they have started.
  const auto handle = system_->queue_npc_appearance(*enemy, false);
  EXPECT_TRUE(View().play_log.empty()) << "it waits for everything running on the root to finish";
  EXPECT_FALSE(handle->started);
}

}  // namespace
