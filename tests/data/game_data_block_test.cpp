/*
 * Checks how a whole saved game, an object of keyed members, is loaded into the game's sections
 * and written out again. BlockOf builds a block from keys and raw payloads, Decode loads it into
 * the global sections, and PayloadsOf takes the saved result apart for comparison. A section keeps
 * its stored bytes until it is changed, so a member that was only read must come out byte for byte
 * as it went in. All tests share that global state, so the fixture resets it afterwards and
 * supplies a configuration file for the new-game values.
 */
#include "data/sections/game_data_block.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/game_mode_state.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "data/sections/save_keys.h"
#include "data/sections/streak_rolls.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace data = velkor::data;
using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;

// A configuration whose id 2 (the player's starting MP) is 5, with the checker ids in place.
std::string ConfigFile() {
  velkor::tree_array_writer_t writer;
  // An id is a value's position in the array, so all 257 have to be written, including the zeros.
  for (int id = 0; id < 240; ++id) writer.write_int(id == 2 ? 5 : 0);
  for (int id = 240; id <= 256; ++id) writer.write_uint(velkor::battle::kConfigCheckValue);
  const Bytes bytes = writer.finish();
  return std::string(bytes.begin(), bytes.end());
}

// The members of a block, in order, each a key and the bytes of a binary payload (or of an
// array written in place, for "inf").
struct Member {
  std::string key;
  Bytes payload;
  // True for the usual case, so only the members written in place have to say so.
  bool binary = true;
};

Bytes BlockOf(const std::vector<Member>& members) {
  velkor::tree_object_writer_t root;
  for (const Member& member : members) {
    root.put_string(member.key.c_str());
    if (member.binary) {
      root.put_binary(member.payload.data(), member.payload.data() + member.payload.size());
    } else {
      // Nothing is wrapped around these bytes, so the payload has to be a complete array with its
      // own opening and closing bytes.
      root.buffer().put_bytes(member.payload.data(), member.payload.size());
    }
  }
  return root.finish();
}

// The binary payloads of an encoded block by key, and the "inf" array as written.
std::map<std::string, Bytes> PayloadsOf(const Bytes& block) {
  const std::uint8_t* position = block.data();
  const packed_node_t root = packed_node_t::read(position, block.data() + block.size(), false);
  std::map<std::string, Bytes> payloads;
  for (const auto& [key, value] : *root.object()) {
    const auto [first, last] = value.as_binary();
    // A value that is not binary, such as an array written in place, gets an empty entry. The key
    // is still recorded, so count() tells an absent member from an empty one. The bytes are copied
    // because the block may be a temporary.
    payloads[key.to_std_string()] = first ? Bytes(first, last) : Bytes();
  }
  return payloads;
}

class GameDataBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file and the folder have to be in place before the configuration is reset, so that
    // new-game values come from this file and not from one used earlier.
    program_.write("data/btConfig.dat", ConfigFile());
    SetProgramFolder(program_.path().wstring());
    velkor::battle::config().reset();
    loggingEnabled = 1;
  }
  void TearDown() override {
    // Runs while the temporary folder is still set, because a new game takes variable 14 from the
    // configuration.
    ResetGameData();
    SetProgramFolder(L"");
  }

  static bool Decode(const Bytes& block) {
    const std::uint8_t* cursor = block.data();
    return DecodeGameDataBlock(cursor, block.data() + block.size());
  }
  static Bytes Encode() {
    // A failed save is recorded but does not stop the test, which then goes on with whatever bytes
    // were written.
    Bytes out;
    EXPECT_TRUE(EncodeGameDataBlock(out));
    return out;
  }

  // The comma operator makes sure the temporary home is set up before the folder is created.
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

// Every key with some payloads in forms the encoders would not write themselves.
std::vector<Member> EveryKey() {
  // An encoder would write several of these numbers in fewer bytes. Equal bytes after a save
  // therefore show that the stored payload was kept and not encoded again.
  return {
      {"inf", {0x08, 0x03, 0x14, 0x03, 0x14, 0x02, 0x14, 0x01, 0x02, 0x80}, false},
      {"ivalue", {0x08, 0x34, 0x05, 0x00, 0x00, 0x00, 0x04, 0x14, 0x07, 0x80}},  // 5 in four bytes, 0 not null
      {"fvalue", {0x08, 0x46, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0x80}},              // 0.5 in eight bytes
      {"svalue", {0x08, 0x17, 0x01, 'a', 0x80}},
      {"pc", {0x08, 0x14, 0x05, 0x14, 0x07, 0x80}},
      {"exist", {0x08, 0x14, 0x04, 0x04, 0x14, 0x02, 0x80}},
      {"dvalet", {0x08, 0x09, 0x80, 0x80}},
      {"avalet", {0x08, 0x14, 0x04, 0x14, 0x02, 0x80}},
      {"cvalet", {0x08, 0x14, 0x03, 0x14, 0x0A, 0x14, 0x01, 0x14, 0x14, 0x14, 0x05, 0x80}},
      {"vyriki", {0x08, 0x24, 0x01, 0x00, 0x14, 0x02, 0x80}},
      {"ryriki", {0x08, 0x80}},
      {"rdrp", {0x08, 0x03, 0x14, 0x02, 0x17, 0x02, '4', '2', 0x02, 0x04, 0x15, 0x09, 0x80}},
      {"items", {0x08, 0x08, 0x14, 0x01, 0x80, 0x80}},
      {"strage", {0x01, 0x02, 0x03}},
      {"delivery", {0x08, 0x80}},
      {"notimport", {0x08, 0x14, 0x09, 0x80}},
      {"build", {0x09, 0x80}},
      {"shortcut", {0x08, 0x08, 0x04, 0x80, 0x80}},
      {"kill", {0x08, 0x14, 0x09, 0x14, 0x03, 0x80}},
      {"bexp", {0x08, 0x14, 0x01, 0x17, 0x01, 'x', 0x80}},
      {"status", {0x08, 0x46, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x80}},
      {"dungeon", {0x09, 0x17, 0x01, 'k', 0x14, 0x01, 0x80}},
      // In place: 0 in four bytes, -1 as unsigned, a map whose close merges with the next
      // header, a string and a real in four bytes.
      {"dung2",
       {0x08, 0x34, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x02, 0x34, 0x00, 0x00, 0x00, 0x00, 0x35, 0xFF, 0xFF, 0xFF, 0xFF,
        0x14, 0xFF, 0x01, 0x14, 0x00, 0x08, 0x08, 0x14, 0x03, 0x15, 0x01, 0x14, 0xFF, 0x80, 0x88, 0x17, 0x01, 'k',
        0x36, 0x00, 0x00, 0xC0, 0x3F, 0x80, 0x80},
       false},
      {"result", {0x08, 0x34, 0x02, 0x00, 0x00, 0x00, 0x80}},
      {"battle", {0x09, 0x80}},
      {"unknown", {0x08, 0x80}},
  };
}

TEST_F(GameDataBlock, LoadAndSaveKeepEveryMemberByteForByte) {
  const std::vector<Member> members = EveryKey();
  ASSERT_TRUE(Decode(BlockOf(members)));
  // Reading decodes sections without changing them.
  EXPECT_EQ(data::get_signed(0), 5);
  EXPECT_EQ(data::get_real(0), 0.5);
  EXPECT_EQ(data::player_progress().highest, 7);
  // The valets come back in ascending order, whatever order the payload has.
  EXPECT_THAT(data::active_valets(), ElementsAre(2, 4));
  EXPECT_EQ(data::latest_result().result, 2);
  // This payload holds the state as the text "42", which has to load as the number.
  EXPECT_EQ(data::streak_rolls()[0].generator.state(), 42u);
  EXPECT_EQ(data::valet_youriki().at(1), 2) << "key 1 written in two bytes";

  // Saved after the reads above on purpose: those sections are decoded by now, and decoding alone
  // must not make them count as changed.
  const Bytes block = Encode();
  const std::map<std::string, Bytes> saved = PayloadsOf(block);
  for (const Member& member : members) {
    if (member.key == "dung2") continue;  // decoded and written anew: the reserves tests cover it
    // "inf" is not a binary member, so its payload comes back empty here and has a test of its
    // own. The other two must not be saved at all, which is checked after the loop.
    if (member.key == "inf" || member.key == "battle" || member.key == "unknown") continue;
    ASSERT_TRUE(saved.count(member.key)) << member.key;
    EXPECT_EQ(saved.at(member.key), member.payload) << member.key;
  }
  EXPECT_FALSE(saved.count("battle")) << "written only from a live battle";
  EXPECT_FALSE(saved.count("unknown"));
  EXPECT_EQ(data::restored_battle_bytes(), Bytes({0x09, 0x80})) << "kept for the battle's restore";
}

TEST_F(GameDataBlock, GameModeRoundTripsThroughInf) {
  ASSERT_TRUE(Decode(BlockOf(EveryKey())));
  const velkor::battle::game_mode_state_t& state = velkor::battle::game_mode_state();
  // The four fields have different values, so a mix-up of the elements in the array would show.
  EXPECT_EQ(state.mode, 1);
  EXPECT_EQ(state.maze_rank, 2);
  EXPECT_EQ(state.maze_value, 3);
  EXPECT_FALSE(state.floor_flag);

  const Bytes block = Encode();
  // The array's close merges with the next member's key header (0x80 | 0x17).
  const Bytes inf = {0x17, 0x03, 'i', 'n', 'f', 0x08, 0x03, 0x14, 0x03, 0x14, 0x02, 0x14, 0x01, 0x02, 0x97};
  // Has to stop the test when the block is too short, because the iterator range below would run
  // past its end. The 1 is the opening byte of the object itself.
  ASSERT_GT(block.size(), 1 + inf.size());
  EXPECT_EQ(Bytes(block.begin() + 1, block.begin() + 1 + inf.size()), inf) << "first member";
}

TEST_F(GameDataBlock, ChangedSectionsAreEncodedAgainAndReadOnesAreNot) {
  ASSERT_TRUE(Decode(BlockOf(EveryKey())));
  // One changed variable encodes the whole section again, so the 5 that was held in four bytes
  // comes out in its short form.
  data::set_ivalue(3, 1);
  // The new key makes the map be written in ascending key order, 1, 3, 7, where the stored payload
  // began with 3.
  data::capture_counts_section().modify()[7] = 8;
  (void)data::kill_section().get();
  const std::map<std::string, Bytes> saved = PayloadsOf(Encode());
  EXPECT_EQ(saved.at("ivalue"), Bytes({0x08, 0x14, 0x05, 0x01, 0x14, 0x07, 0x14, 0x01, 0x80}));
  EXPECT_EQ(saved.at("cvalet"), Bytes({0x08, 0x14, 0x01, 0x14, 0x14, 0x14, 0x03, 0x14, 0x0A, 0x14, 0x07, 0x14,
                                       0x08, 0x80}));
  // This section was read but not changed, so its payload must be the loaded one.
  EXPECT_EQ(saved.at("kill"), Bytes({0x08, 0x14, 0x09, 0x14, 0x03, 0x80})) << "read, not re-sorted";
  EXPECT_TRUE(data::ivalue_section().stored_valid()) << "a save leaves every section in step";
}

// The suspend save runs after every command of a fight: a changed section encoded again keeps
// its storage, and its bytes are still what its codec makes of it.
TEST_F(GameDataBlock, ChangedSectionsEncodedAgainAllocateNothing) {
  ASSERT_TRUE(Decode(BlockOf(EveryKey())));
  data::player_status().valet(2);
  // The first round may allocate while the buffers grow to size. Only the second has to manage
  // without.
  long allocations[2] = {};
  for (int round = 0; round < 2; ++round) {
    // The values differ between the rounds, so there is something new to encode, but they take the
    // same number of bytes, so the storage of the first round is large enough for the second.
    data::set_ivalue(3, round + 1);
    data::capture_counts_section().modify()[7] = round + 8;
    data::player_progress_section().modify().experience = round + 100;
    // The content stays as it is. The mark alone forces the section to be encoded again.
    data::valets_section().mark_changed();
    data::player_status().valet(2).get_for_write().hp = round + 0.5;
    data::player_status().mark_changed();
    // Starts after the changes, so only allocations made by the encoding itself are counted.
    const test_support::AllocationCount count;
    (void)data::ivalue_section().encoded();
    (void)data::capture_counts_section().encoded();
    (void)data::player_progress_section().encoded();
    (void)data::valets_section().encoded();
    (void)data::player_status().encoded();
    allocations[round] = count.count();
  }
  EXPECT_EQ(allocations[1], 0);
  // Compares the reused storage with a fresh encoding, since bytes left over from an earlier round
  // would make the two differ.
  EXPECT_EQ(data::ivalue_section().stored(), data::int_store_codec::encode(data::ivalue_section().get()));
  EXPECT_EQ(data::capture_counts_section().stored(), data::int_map_codec::encode(data::capture_counts_section().get()));
  EXPECT_EQ(data::player_progress_section().stored(),
            data::player_progress_codec::encode(data::player_progress_section().get()));
  EXPECT_EQ(data::valets_section().stored(), data::valet_table_codec::encode(data::valets_section().get()));
  // A copy, not a reference: the next call encodes again, and a reference to the section's own
  // storage would be compared with itself.
  const Bytes status = data::player_status().encoded();
  data::player_status().mark_changed();
  EXPECT_EQ(data::player_status().encoded(), status);
}

TEST_F(GameDataBlock, ShortInfArraysTakeTheirDefaults) {
  struct Case {
    Bytes inf;
    std::int32_t mode, rank, value;
    bool flag;
  };
  // An array that is too short but not empty gives rank 1, while an empty one gives rank 0. In the
  // last case a text stands where the rank belongs, so the rank falls back to 1 and the values
  // around it still load.
  const Case cases[] = {
      {{0x08, 0x03, 0x80}, 0, 1, 0, false},
      {{0x08, 0x80}, 0, 0, 0, false},
      {{0x08, 0x02, 0x14, 0x09, 0x17, 0x01, 'x', 0x14, 0x03, 0x03, 0x80}, 3, 1, 9, true},
  };
  for (const Case& c : cases) {
    // The cases follow one another without a reset, so each load must also replace what the one
    // before it left: the rank goes from 1 to 0 and back to 1.
    ASSERT_TRUE(Decode(BlockOf({{"inf", c.inf, false}})));
    const velkor::battle::game_mode_state_t& state = velkor::battle::game_mode_state();
    EXPECT_EQ(state.mode, c.mode);
    EXPECT_EQ(state.maze_rank, c.rank);
    EXPECT_EQ(state.maze_value, c.value);
    EXPECT_EQ(state.floor_flag, c.flag);
  }
}

TEST_F(GameDataBlock, RootArrayFailsAndLeavesTheNewGame) {
  // Loads a full game first, so that the checks below can tell a real return to the new game from
  // a state that was never filled.
  ASSERT_TRUE(Decode(BlockOf(EveryKey())));
  const Bytes array = {0x08, 0x80};
  EXPECT_FALSE(Decode(array));
  // Of the 15 variables only 5, 13 and 14 are not zero. The last one is the 5 from the
  // configuration file.
  EXPECT_THAT(data::ivalues(), ElementsAre(0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 5));
  EXPECT_EQ(data::player_progress().level, 1);
  EXPECT_EQ(data::player_progress().highest, 1);
  EXPECT_EQ(data::player_progress().experience, 0);
  EXPECT_EQ(data::latest_result().result, -1);
  // Records that exist only when needed have to be gone, not just emptied, or the next save would
  // write them.
  EXPECT_FALSE(data::player_status_holder().exists());
  EXPECT_FALSE(data::reserves_holder().exists());
  EXPECT_TRUE(data::restored_battle_bytes().empty());
  EXPECT_EQ(velkor::battle::game_mode_state().maze_rank, 0);
}

TEST_F(GameDataBlock, OptionalRecordsExistOnlyWhenSaved) {
  // Only one key is present, so all other sections have to cope with a missing member.
  ASSERT_TRUE(Decode(BlockOf({{"ivalue", {0x08, 0x80}}})));
  EXPECT_FALSE(data::player_status_holder().exists());
  EXPECT_FALSE(data::dungeon_state_holder().exists());
  EXPECT_FALSE(data::reserves_holder().exists());
  std::map<std::string, Bytes> saved = PayloadsOf(Encode());
  EXPECT_FALSE(saved.count("status"));
  EXPECT_FALSE(saved.count("dungeon"));
  EXPECT_FALSE(saved.count("dung2"));
  // An empty array is still a payload of two bytes, unlike the absent "pc" below, which has none.
  EXPECT_EQ(saved.at("ivalue"), Bytes({0x08, 0x80}));
  EXPECT_EQ(saved.at("pc"), Bytes()) << "absent keys load and save as empty payloads";

  (void)data::player_status_holder().get();
  // Asking the holder for the record with get() creates it, and from then on it is part of each
  // save. Code that only wants to look should ask exists() or find().
  saved = PayloadsOf(Encode());
  EXPECT_TRUE(saved.count("status"));
}

TEST_F(GameDataBlock, ReservesComeOnlyFromAnArray) {
  ASSERT_TRUE(Decode(BlockOf({{"dung2", {0x08, 0x80}}})));
  EXPECT_FALSE(data::reserves_holder().exists()) << "a binary member is not the reserves array";
  // The same key written in place, which is the only form that creates the reserves.
  ASSERT_TRUE(Decode(BlockOf({{"dung2", {0x08, 0x14, 0x07, 0x80}, false}})));
  // Stops the test if there are no reserves, because the next line dereferences what find()
  // returns.
  ASSERT_TRUE(data::reserves_holder().exists());
  EXPECT_EQ(data::reserves_holder().find()->first_value, 7);
  ResetGameData();
  EXPECT_FALSE(data::reserves_holder().exists()) << "a new game drops them";
}

TEST_F(GameDataBlock, NewGameStartValues) {
  ResetGameData();
  EXPECT_EQ(data::get_signed(13), 1);
  EXPECT_EQ(data::get_signed(5), 2);
  EXPECT_EQ(data::get_signed(14), 5) << "configuration id 2";
  const std::map<std::string, Bytes> saved = PayloadsOf(Encode());
  EXPECT_EQ(saved.at("pc"), Bytes({0x08, 0x14, 0x01, 0x14, 0x01, 0x04, 0x04, 0x80}));
  // A new game has no result yet: the -1 comes out as the signed byte 0xFF.
  EXPECT_EQ(saved.at("result"), Bytes({0x08, 0x14, 0xFF, 0x04, 0x05, 0x02, 0x80}));
  EXPECT_EQ(saved.at("fvalue"), Bytes({0x08, 0x80}));
  // Adds up to 24 bytes: 2 for the array's opening and closing, 2 single bytes for each of the two
  // records, and 9 for each state, a type byte and eight bytes of value.
  EXPECT_EQ(saved.at("rdrp").size(), 2u + 2 * (1 + 1) + 2 * 9) << "two fresh records, 64-bit states";
  EXPECT_EQ(saved.at("build"), Bytes({0x09, 0x80})) << "an empty object";
  EXPECT_EQ(saved.at("notimport"), Bytes({0x08, 0x80}));
}

TEST_F(GameDataBlock, KeysAreOneConstantPerText) {
  EXPECT_EQ(velkor::save_key::game_data_keys().size(), 25u);
  // Compares addresses, not texts: the key in the list must be the very same object as the named
  // constant. The fixed index also ties down the order of the list.
  EXPECT_EQ(&velkor::save_key::result, velkor::save_key::game_data_keys()[23]);
  bool battle_has_result = false;
  // Again a comparison by address, so a second string with the same text in the battle's list
  // would not be accepted.
  for (const velkor::string_t* key : velkor::save_key::battle_keys())
    battle_has_result |= key == &velkor::save_key::result;
  EXPECT_TRUE(battle_has_result);
}

}  // namespace
