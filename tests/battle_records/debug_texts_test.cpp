/*
 * Checks the readable names that debug output gives to seal kinds, ids, game modes and floor
 * styles. Texts writes a small text file whose entries differ enough to show which one a name came
 * from, and the fixture points the program folder at it and resets the loaded texts before and
 * after each test. Names without a fixed word or a stored text fall back to a number, or to
 * nothing in the case of a difficulty.
 */
#include "battle_records/debug_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "battle_records/bt_text.h"
#include "battle_records/game_mode_state.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace battle = velkor::battle;
using velkor::tree_array_writer_t;
using velkor::tree_object_writer_t;

// Group 0: 0x101 and 0x103 with names at indexes 5 and 10, 0x10d a single text; group 1: the
// names of 0x21000010 and of stop 0x000003f4.
std::vector<std::uint8_t> Texts() {
  tree_object_writer_t root;
  root.put_string("0");
  {
    auto group = tree_object_writer_t::open_nested(root);
    // Keys are decimal strings, so 0x101 is stored as "257". All slots but 5 and 10 are empty, so
    // a lookup at a wrong index cannot give an expected name.
    for (int id : {0x101, 0x103}) {
      group.put_string(std::to_string(id).c_str());
      auto list = tree_array_writer_t::open_nested(group);
      for (int at = 0; at <= 10; ++at)
        list.put_string(at == 5 ? "use" : at == 10 ? (id == 0x101 ? "guard" : "ring guard") : "");
    }
    group.put_string(std::to_string(0x10d).c_str());
    group.put_string("sealed");
  }
  root.put_string("10");
  {
    auto group = tree_object_writer_t::open_nested(root);
    group.put_string("-1");
    group.put_string("Easy");
  }
  root.put_string("1");
  {
    auto group = tree_object_writer_t::open_nested(root);
    group.put_string(std::to_string(0x21000010).c_str());
    group.put_string("Blade");
    group.put_string(std::to_string(0x3f4).c_str());
    group.put_string("Stop");
  }
  return root.finish();
}

class DebugTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::uint8_t> bytes = Texts();
    folder_.write("data/btText.dat", std::string(bytes.begin(), bytes.end()));
    SetProgramFolder(folder_.path().wstring());
    reset_bt_text();
  }
  void TearDown() override {
    reset_bt_text();
    SetProgramFolder(L"");
  }
  test_support::TempFolder folder_;
};

TEST_F(DebugTextsTest, NamesComeFromFixedWordsOrTheTextsAndFallBackToHex) {
  // "guard" and "ring guard" occur once each, which ties kinds 21 and 23 to index 10 of 0x101 and
  // 0x103. Kinds without a name print as eight hex digits of the 32-bit value, so -2 gives
  // 0xfffffffe.
  const struct {
    std::int32_t kind;
    const char* text;
  } seals[] = {
      {-1, "seal"},
      {0, "none"},
      {1, "use"},
      {2, "weapon_not_use"},
      {3, "use"},
      {4, "0x00000004"},
      {10, "0x0000000a"},
      {19, "0x00000013"},
      {20, "0x00000014"},
      {21, "guard"},
      {22, "protect_not_use"},
      {23, "ring guard"},
      {41, "sealed"},
      {-2, "0xfffffffe"},
  };
  for (const auto& seal : seals)
    EXPECT_EQ(battle::seal_kind_text(seal.kind).to_std_string(), seal.text) << seal.kind;
  EXPECT_EQ(battle::id_text(0x21000010).to_std_string(), "Blade");
  // 0x260003f4 & 0xffffff is 0x3f4, the key stored in group 1. The same low bits under 0x25 are
  // not looked up that way and stay hex.
  EXPECT_EQ(battle::id_text(0x260003f4).to_std_string(), "Stop") << "stops are named by their low 24 bits";
  EXPECT_EQ(battle::id_text(0x250003f4).to_std_string(), "0x250003f4");
  const struct {
    std::int32_t mode;
    const char* name;
  } modes[] = {{0, "Normal"}, {1, "Kaerazu"}, {2, "_rouge"}, {3, "Kodoku"}, {4, "4"}, {-1, "-1"}};
  for (const auto& mode : modes) EXPECT_EQ(battle::game_mode_name(mode.mode).to_std_string(), mode.name);
}

TEST_F(DebugTextsTest, TheFloorStyleNamesTheModeTheMazeAndTheDifficulty) {
  const struct {
    std::int32_t mode;
    std::int32_t rank;
    std::int32_t maze_value;
    std::int32_t key;
    const char* text;
  } cases[] = {
      {0, 0, 0, -1, "Normal difficulty:Easy"},
      {1, 2, 0, -1, "Kaerazu maze_like:2 difficulty:Easy"},
      {3, 1, 7, 5, "Kodoku maze_like:1:7 difficulty:"},
  };
  // The mode state is shared by the whole process, so a copy is put back after the loop.
  const battle::game_mode_state_t kept = battle::game_mode_state();
  for (const auto& c : cases) {
    battle::set_game_mode_state(c.mode, c.rank, c.maze_value, false);
    // Mode 0 prints no maze part, a maze value of 0 leaves out the second number, and key 5 has no
    // text, so nothing follows "difficulty:".
    EXPECT_EQ(battle::floor_style_text(c.key).to_std_string(), c.text);
  }
  battle::game_mode_state() = kept;
}

}  // namespace
