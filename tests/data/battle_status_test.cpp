// The dungeon-run bodies of the scripts and the battle's resource backup.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "data/sections/backuped_resource.h"
#include "data/script_bodies/battle_status_bodies.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/party/valet_records.h"
#include "lua/lua.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
namespace info = velkor::info;
using Bytes = std::vector<std::uint8_t>;

// This companion and the next differ only in flags2: without 0x400 the companion stays through a
// status reset, with it the companion leaves.
constexpr int32_t kKeeps = 50;
constexpr int32_t kGrows = 51;

// The minimum level of 1 is what a kept companion falls back to when the reset clears its
// experience.
info::unitinf_t Companion(int32_t id, uint32_t flags2) {
  info::unitinf_t record = game_tables::Race(id, 2);
  record.minimum_level = 1;
  record.flags2 = flags2;
  return record;
}

class BattleStatusTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    WriteConfig({{6, 100}, {7, 6}, {8, 60}});
    std::vector<info::levelinf_t> levels;
    // A row's index is its level, with rows 0 and 1 both at 0. 5000 is exactly row 11, so it gives
    // level 11; 700 lies between row 4 (600) and row 5 (1000), so it gives level 4.
    for (int32_t threshold : {0, 0, 100, 300, 600, 1000, 1500, 2100, 2800, 3600, 4500, 5000, 5500, 6000}) {
      auto record = game_tables::Zeroed<info::levelinf_t>();
      record.experience = threshold;
      levels.push_back(record);
    }
    Write<info::levelinf_t>("btLevel", levels);
    info::unitinf_t player = game_tables::Race(10, 1);
    // The player's base of 20 makes the 10.0 expected from a ratio of 0.5 easy to follow.
    player.base[0] = 20.0f;
    Write<info::unitinf_t>("btUnit", {player, Companion(kKeeps, 0), Companion(kGrows, 0x400)});
  }
};

// The reset works in two directions: true puts the experience away as the best value and starts at
// level 1, false rebuilds the levels from that stored best. The second half therefore depends on
// the first.
TEST_F(BattleStatusTest, ResetStatusKeepsBestExperience) {
  info::level_result_t ignored;
  data::player_progress_for_write().set_experience(ignored, 5000, 100);
  ASSERT_EQ(data::player_progress().level, 11);
  data::add_valet(kKeeps, 1);
  data::find_valet(kKeeps)->add_exp(700);
  data::add_valet(kGrows, 1);
  // Being active and having a set hp give the reset something to clear.
  data::set_valet_active(kKeeps, true);
  data::set_valet_hp(kKeeps, 3.0);

  EXPECT_TRUE(data::BTL_ResetStatus(true));
  EXPECT_EQ(data::player_progress().level, 1);
  EXPECT_EQ(data::player_progress().experience, 0);
  EXPECT_EQ(data::player_progress().highest, 11);
  // Race 0 stands for the player in the best-experience records.
  EXPECT_EQ(data::get_valet_best_exp(0), 5000);
  EXPECT_EQ(data::get_valet_best_exp(kKeeps), 700);
  EXPECT_FALSE(data::has_valet(kGrows)) << "a growing companion leaves";
  EXPECT_EQ(data::get_valet_level(kKeeps), 1);
  EXPECT_TRUE(data::active_valets().empty());
  EXPECT_FALSE(data::player_status_holder().exists());

  EXPECT_TRUE(data::BTL_ResetStatus(false));
  EXPECT_EQ(data::player_progress().level, 11) << "back to what 5000 experience gives";
  EXPECT_EQ(data::player_progress().experience, 5000);
  // 700 experience gives level 4 again, so the companion's best value is restored along with the
  // player's.
  EXPECT_EQ(data::get_valet_level(kKeeps), 4);
}

TEST_F(BattleStatusTest, ResetGameDataDrawsFromOneSequence) {
  // Calling get() brings both objects into existence; otherwise the exists() checks after the
  // reset would pass without proving anything.
  data::dungeon_state_holder().get();
  data::reserves_holder().get();
  EXPECT_TRUE(data::BTL_ResetGameData());
  EXPECT_FALSE(data::dungeon_state_holder().exists());
  EXPECT_FALSE(data::reserves_holder().exists());
  // Variables 8 to 11 receive four successive draws. They are copied before the second reset
  // overwrites them.
  const int32_t first[4] = {data::get_signed(8), data::get_signed(9), data::get_signed(10), data::get_signed(11)};
  data::BTL_ResetGameData();
  // xorshift128's output is its new fourth word, so four outputs are the whole next state.
  velkor::Xorshift::xorshift128_t replay{static_cast<uint32_t>(first[0]), static_cast<uint32_t>(first[1]),
                                         static_cast<uint32_t>(first[2]), static_cast<uint32_t>(first[3])};
  // The order matters: variable 8 must hold the first new draw. A generator seeded anew by each
  // reset would not continue the replayed sequence.
  for (uint32_t variable = 8; variable <= 11; ++variable)
    EXPECT_EQ(data::get_signed(variable), static_cast<int32_t>(replay.next())) << variable;
}

TEST_F(BattleStatusTest, TestStatusSetsPlayerAndCompanions) {
  data::add_valet(kKeeps, 1);
  data::set_valet_hp(kKeeps, 1.0);
  data::set_valet_hp(kGrows, 1.0);  // a status without companion record is left alone
  // The arguments are player level, hp ratio, mp, dp, tp, companion level and companion hp ratio.
  // Note that dp comes before tp. Half of the player's base of 20 gives 10.
  data::BTL_TestStatus(3, 0.5, 40, 2.5, 9, 4, 0.5);
  EXPECT_EQ(data::player_progress().level, 3);
  const data::player_status_t& status = data::player_status();
  EXPECT_DOUBLE_EQ(status.hp, 10.0);
  EXPECT_EQ(status.mp, 40);
  EXPECT_EQ(status.tp, 9);
  EXPECT_EQ(status.dp, 2.5f);
  EXPECT_EQ(data::get_valet_level(kKeeps), 4);
  EXPECT_DOUBLE_EQ(data::get_valet_hp(kKeeps), 1.0) << "half of a base of 1.0 is raised to 1.0";
  EXPECT_DOUBLE_EQ(data::get_valet_hp(kGrows), 1.0);
  data::BTL_TestStatus(3, 0.5, 40, 2.5, 9, 4, 1.0);
  // A full ratio stores DBL_MAX instead of a product with the base, so the comparison can be
  // exact.
  EXPECT_EQ(data::get_valet_hp(kKeeps), DBL_MAX);
}

TEST_F(BattleStatusTest, AddValetAndPlayers) {
  // A returned race of 0 means that no companion was added; 999 below gives the same answer
  // because btUnit has no such row.
  EXPECT_EQ(data::BTL_AddValet(0).race, 0);
  const data::added_valet_t added = data::BTL_AddValet(kKeeps);
  EXPECT_EQ(added.race, kKeeps);
  EXPECT_TRUE(added.added);
  const data::added_valet_t again = data::BTL_AddValet(kKeeps);
  EXPECT_EQ(again.race, kKeeps);
  // Adding a companion twice still names its race, and only the added flag tells the caller that
  // it was there before.
  EXPECT_FALSE(again.added);
  EXPECT_EQ(data::BTL_AddValet(999).race, 0);
  data::entered_players_section().modify().insert(10);
  EXPECT_TRUE(data::BTL_IsExistPlayer(10));
  EXPECT_FALSE(data::BTL_IsExistPlayer(11));
}

TEST_F(BattleStatusTest, SeedBlockIsExactlySixteenBytes) {
  // One byte less and one byte more than the valid length, so both a short and an overlong block
  // have to be refused.
  for (std::size_t length : {15u, 16u, 17u}) {
    velkor::tree_object_writer_t writer;
    writer.put_string("seeds");
    const std::string seeds(length, '\x5a');
    // The document is a key followed by its value, and the length is passed explicitly.
    writer.put_string(seeds.c_str(), static_cast<std::ptrdiff_t>(seeds.size()));
    const Bytes bytes = writer.finish();
    const std::uint8_t* position = bytes.data();
    const packed_node_t document = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    std::uint8_t block[16] = {};
    EXPECT_EQ(data::read_seed_block(block, document), length == 16) << length;
    if (length == 16) {
      EXPECT_EQ(block[15], 0x5a);
    }
    // A null destination is refused even when the stored block has the right length.
    EXPECT_FALSE(data::read_seed_block(nullptr, document));
  }
}

TEST(BackupedResource, ReleasedOnceAfterTheScriptsDropIt) {
  int released = 0;
  std::vector<std::shared_ptr<void>> resources;
  // The deleter counts the releases and casts back to int, since delete on a void pointer would be
  // undefined.
  for (int i = 0; i < 3; ++i) resources.emplace_back(new int(i), [&released](void* p) {
    ++released;
    delete static_cast<int*>(p);
  });
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  {
    // The block ends the C++ side's ownership, so from its closing brace on the Lua global alone
    // keeps the resources alive.
    std::shared_ptr<btl_backuped_resource_t> backup = data::make_backuped_resource(std::move(resources));
    EXPECT_TRUE(resources.empty());
    backup->push(L);
    lua_setglobal(L, "btl_backuped_resource");
  }
  ASSERT_EQ(luaL_dostring(L, "collectgarbage()"), 0);
  EXPECT_EQ(released, 0) << "the global holds it";
  // Clearing the global only makes the object unreachable; the explicit collection in the same
  // chunk runs its finalizer now instead of at some later time.
  ASSERT_EQ(luaL_dostring(L, "btl_backuped_resource = nil collectgarbage()"), 0);
  EXPECT_EQ(released, 3);
  lua_close(L);
  // Closing the state runs the remaining finalizers, so a second release of the same resources
  // would show up here.
  EXPECT_EQ(released, 3);

  // An empty backup must survive the same path, this time with the global still set when the state
  // closes. No libraries are opened because no chunk is run.
  lua_State* empty_state = luaL_newstate();
  data::make_backuped_resource({})->push(empty_state);
  lua_setglobal(empty_state, "btl_backuped_resource");
  lua_close(empty_state);
}

}  // namespace
