/*
 * Runs battles through the fixture and checks both what a running system holds and what is left
 * once it ends. Script ints, table records, save sections or a Lua state are mostly put in place
 * before StartBattle, because the new system takes its seeds, start kind and flags from them.
 * While the battle runs, the tests read the system it returns; after EndBattle they turn to what
 * outlives it, such as the presence, the script globals and the active companion set. Links and
 * the Lua pointer are shared beyond one battle, so the tests that set them put them back.
 */
#include "battle/core/system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle_records/battle_links.h"
#include "battle_records/battle_presence.h"
#include "battle/core/event_serial.h"
#include "battle/core/recording_view.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/script_bodies/selected_item_bodies.h"
#include "vlib/records/info_lookups.h"
#include "scene/process/process_stack.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

using battle_test::BattleSystemTest;
using velkor::battle::system_t;

TEST_F(BattleSystemTest, TheSystemLivesAsTheBattleProcessAndAnswersForTheRunningBattle) {
  EXPECT_FALSE(velkor::battle::is_battle_running());
  // Pending bytes and variable 25 are made non-empty and non-zero first, so that the later empty
  // and zero checks prove the start cleared them.
  velkor::data::restored_battle_bytes() = {1, 2, 3};
  velkor::data::set_ivalue(25, 1);
  system_t& system = StartBattle();
  EXPECT_TRUE(velkor::battle::is_battle_running());
  ASSERT_NE(velkor::battle::battle_presence(), nullptr);
  EXPECT_EQ(velkor::battle::battle_presence()->acquisition_generators, &system.rng_acq);
  EXPECT_TRUE(velkor::data::restored_battle_bytes().empty()) << "the pending battle is emptied";
  // The cast gives -2147483648, the lowest 32-bit value, so variables 19 and 20 start below every
  // other signed number.
  EXPECT_EQ(velkor::data::get_signed(19), static_cast<std::int32_t>(0x80000000u));
  EXPECT_EQ(velkor::data::get_signed(20), static_cast<std::int32_t>(0x80000000u));
  EXPECT_EQ(velkor::data::get_signed(21), 4);
  EXPECT_EQ(velkor::data::get_signed(25), 0) << "the battle flag starts cleared";
  // The hold list: the step token, then the set-up and start holds.
  const auto& tokens = system.life->tokens;
  // The indices below count back from the end, and size() is unsigned: with fewer than three
  // tokens the subtraction would wrap to a huge index, so the test has to stop here.
  ASSERT_GE(tokens.size(), 3u);
  EXPECT_EQ(tokens[tokens.size() - 3].lock(), std::static_pointer_cast<void>(system.own_token));
  EXPECT_EQ(tokens[tokens.size() - 2].lock(), std::static_pointer_cast<void>(system.setup_hold));
  EXPECT_EQ(tokens[tokens.size() - 1].lock(), std::static_pointer_cast<void>(system.start_hold));
  EXPECT_EQ(*system.next_serial, 1);
  // NaN is unequal even to itself, so only isnan can check it.
  EXPECT_TRUE(std::isnan(system.stop_weight_scale));
  EXPECT_EQ(system.raw_camera->distance, 11.0f);
  EXPECT_EQ(system.field_persistence->far, 11.0f);
  EXPECT_TRUE(system.refresh_player_pending == false);
  EXPECT_EQ(GetTopProcess(), velkor::battle::battle_process().body);
  EXPECT_NE(dynamic_cast<velkor::Interface::recording_view_t*>(system.view.get()), nullptr);
  EXPECT_EQ(velkor::battle::act::event_serial(), 1) << "the log key starts anew with each battle";

  EndBattle();
  EXPECT_FALSE(velkor::battle::is_battle_running());
  EXPECT_EQ(velkor::battle::battle_presence(), nullptr);
  EXPECT_EQ(velkor::battle::current_system(), nullptr);
}

TEST_F(BattleSystemTest, TheSeedBlockAndGeneratorsFollowTheScriptInts) {
  // These are the ints of the seed block test: mode in 6, floor key 9 in 7 and the four words in 8
  // to 11. The block and the generator states below therefore have to equal the ones expected
  // there.
  SetInts({{6, 0x00050000}, {7, 9}, {8, 0x12345678}, {9, static_cast<std::int32_t>(0x9ABCDEF0u)},
           {10, 0x0F1E2D3C}, {11, 0x4B5A6978}});
  system_t& system = StartBattle();
  EXPECT_EQ(system.seeds, (velkor::battle::seed_block_t{0xa4235b26u, 0x12360bc8u, 0xcf1b3b35u, 0xc112b8f4u}));
  EXPECT_EQ(system.rng_locate.state(), 0xdc72082a5423c2d0ull);
  EXPECT_EQ(system.rng_trap.state(), 0x8c463e2f0838badcull);
  EXPECT_EQ(system.rng_reloc.state(), 0xeb1d92d3dbba8f8aull);
  EXPECT_EQ(system.rng_item.state(), 0x122de5033fb59f99ull);
  // The four acquisition generators share k 16 and differ only in their discards, 7, 11, 13 and
  // 17. The second one's 11 are also what rng_reloc uses, hence the equal states.
  EXPECT_EQ(system.rng_acq[0].state(), 0xa440714b48b3d61aull);
  EXPECT_EQ(system.rng_acq[1].state(), system.rng_reloc.state()) << "seeded alike, as saved battles hold them";
  EXPECT_EQ(system.rng_acq[2].state(), 0x5ae4e6b4b80d17e5ull);
  EXPECT_EQ(system.rng_acq[3].state(), 0xe16328e6f31a48f4ull);
  EXPECT_EQ(system.rng_bomb.state(), 0x160fb13a3f2d1bfbull);
  // Both values are copied out because EndBattle ends the battle that the reference belongs to.
  // The second start uses the same ints, so equal results show that nothing drawn or left over
  // from the first battle enters the seeding.
  const velkor::battle::seed_block_t first = system.seeds;
  const std::uint64_t locate = system.rng_locate.state();
  EndBattle();
  system_t& again = StartBattle();
  EXPECT_EQ(again.seeds, first);
  EXPECT_EQ(again.rng_locate.state(), locate);
}

TEST_F(BattleSystemTest, TheStartKindFollowsTheStartFloor) {
  struct Case {
    std::int32_t floor;
    std::int32_t kind;
  };
  // Int 12 carries the start floor and is read at the start, so each case gets a battle of its
  // own. The last id, one above the floor of kind 3, falls back to kind 0.
  for (const Case& c : {Case{0x25100008, 1}, Case{0x25100009, 1}, Case{0x2510000A, 3}, Case{0x2510000B, 0}}) {
    SetInts({{12, c.floor}});
    EXPECT_EQ(StartBattle().floor_state->start_kind, c.kind) << std::hex << c.floor;
    EndBattle();
  }
}

TEST_F(BattleSystemTest, SkipSpeedIsFiveUnlessTheControllerPausesForAnAlert) {
  system_t& system = StartBattle();
  EXPECT_EQ(system.skip_speed(), 5.0);
  velkor::battle::battle_links_t links;
  links.skip_always = [] { return true; };
  velkor::battle::install_battle_links(links);
  EXPECT_EQ(system.skip_speed(), 5.0);
  // Links are installed outside the system, so an empty set goes back in to keep this lambda from
  // answering in later tests.
  velkor::battle::install_battle_links({});
}

TEST_F(BattleSystemTest, DestructionLeavesTheResourceBackupInTheScriptGlobals) {
  // The state has to stay open across both EndBattle calls, since ending a battle is what writes
  // the global into it.
  lua_State* state = luaL_newstate();
  fakes_.script.state = state;
  StartBattle();
  EndBattle();
  lua_getfield(state, LUA_GLOBALSINDEX, "btl_backuped_resource");
  EXPECT_EQ(lua_type(state, -1), LUA_TUSERDATA);
  // Only the address is kept for the later comparison. Popping the stack does not free the
  // userdata, because the global still refers to it.
  const void* first = lua_touserdata(state, -1);
  lua_pop(state, 1);
  StartBattle();
  EndBattle();
  lua_getfield(state, LUA_GLOBALSINDEX, "btl_backuped_resource");
  EXPECT_NE(lua_touserdata(state, -1), first) << "each battle replaces the backup";
  lua_pop(state, 1);
  lua_close(state);
  // The fake still holds the raw pointer after lua_close, so it is cleared before anything else
  // can reach the closed state.
  fakes_.script.state = nullptr;
}

}  // namespace

namespace {

TEST_F(BattleSystemTest, TheSelectedGearIsRolledWithTheRunningBattlesGenerators) {
  namespace data = velkor::data;
  constexpr std::int32_t kSword = 0x07000001;
  Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kSword, 7, 0x01, 0x01)});
  auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
  // The same id is passed to the roll below, which ties the roll to this floor record.
  floor.id = 1001;
  floor.level = 3;
  Write<velkor::info::floorinf_t>("btFloor", {floor});
  data::item_t sword;
  sword.init(velkor::info::find_unitinf(kSword), 2);
  data::bag().modify() = {sword};
  ASSERT_TRUE(data::select_item(data::bag(), 1));

  // Taken before StartBattle, so the comparison below also covers the start itself: neither it nor
  // the roll may advance a fallback generator.
  std::array<std::uint64_t, 4> fallback_before;
  for (std::size_t i = 0; i < 4; ++i) fallback_before[i] = data::fallback_generator_group()[i].state();
  system_t& system = StartBattle();
  // Taken only after the start, which seeds these generators; an earlier value could not show that
  // the roll drew from them.
  std::array<std::uint64_t, 4> battle_before;
  for (std::size_t i = 0; i < 4; ++i) battle_before[i] = system.rng_acq[i].state();
  ASSERT_TRUE(data::DAT_SetSelectEquopmentAutoLF(1001));
  bool battle_drew = false;
  for (std::size_t i = 0; i < 4; ++i) {
    // The results are gathered with OR because one advanced generator is enough, whichever of the
    // four the roll uses. The fallback group must stay unchanged in every slot.
    battle_drew |= system.rng_acq[i].state() != battle_before[i];
    EXPECT_EQ(data::fallback_generator_group()[i].state(), fallback_before[i]) << i;
  }
  EXPECT_TRUE(battle_drew);
}

}  // namespace


namespace {

TEST_F(BattleSystemTest, UnitsHandTheirAttachmentToTheirActor) {
  system_t& system = StartBattle();
  const auto info = battle_test::UnitInfo(0x21000001);
  auto unit = battle_test::MakeUnit(&system, info, {1, 1}, *system.next_serial);
  unit->attachment = std::make_shared<int>(7);
  // No actor has this serial yet, so the call must have no effect. If it were stored for later,
  // the actor would end up with two attachments instead of one.
  unit->update_actor();
  // The cast to a reference throws std::bad_cast if the view is of another type, so the test fails
  // here rather than on a bad pointer.
  auto& view = dynamic_cast<velkor::Interface::recording_view_t&>(*system.view);
  view.add_actor("A", unit->serial);
  unit->update_actor();
  ASSERT_NE(view.find_actor(unit->serial), nullptr);
  EXPECT_EQ(view.find_actor(unit->serial)->attachments.size(), 1u) << "nothing before the actor existed";
}

TEST_F(BattleSystemTest, CompanionsThatLeaveAtTheEndDropOutOfTheActiveSet) {
  // Passive 131 is what marks a companion as leaving. Only the first unit receives it, through
  // AddPassivesOf, while both are entered in valet_order in the same way, so the second one shows
  // that ending a battle alone removes nobody.
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x21000077, 131)});
  velkor::data::active_valets_section().modify() = {0x21000077, 0x21000078};
  system_t& system = StartBattle();
  const auto leaving_info = battle_test::UnitInfo(0x21000077);
  const auto staying_info = battle_test::UnitInfo(0x21000078);
  auto leaving = battle_test::MakeUnit(&system, leaving_info, {1, 1}, *system.next_serial);
  leaving->AddPassivesOf(0x21000077);
  auto staying = battle_test::MakeUnit(&system, staying_info, {2, 1}, *system.next_serial);
  system.valet_order[{1, false}] = leaving;
  system.valet_order[{2, false}] = staying;
  EndBattle();
  EXPECT_EQ(velkor::data::active_valets(), (std::set<std::int32_t>{0x21000078}));
}

}  // namespace
