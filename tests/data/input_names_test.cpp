// Key display names without white space, and pad button names by table or number.
#include "data/keys/input_names.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/data/key_input_fixture.h"

using velkor::data::get_input_name;
using velkor::data::get_key_display_name;

namespace {

// Style 1 counts from one in circled digits, so button 0 is ① and button 19 is ⑳; style 2 uses the
// lettered table. A button past the end of its table, or an unknown style such as 3 or -1, gives
// the plain number counted from zero. Button -1 gives an empty name in both table styles, but -2
// gives "-2".
TEST(InputNames, ButtonTablesAndNumbersBeyondThem) {
  struct Case {
    int button, style;
    const char* name;
  } cases[] = {
      {-1, 1, ""},   {-1, 2, ""},   {0, 1, "①"},  {12, 1, "⑬"}, {19, 1, "⑳"}, {20, 1, "20"},
      {12, 2, "12"}, {10, 2, "10"}, {0, 2, "[67ff00]Ａ[]"}, {1, 2, "[ff4200]Ｂ[]"}, {3, 2, "[ffff00]Ｙ[]"},
      {6, 2, "Back"}, {8, 2, "左アナログ押込"}, {9, 2, "右アナログ押込"}, {-2, 2, "-2"},
      {4, 3, "4"},   {0, -1, "0"},
      {2, 0, "[00bdff]Ｘ[]"},  // no pad at all: the lettered table
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_input_name(c.button, c.style), c.name) << c.button << " " << c.style;
  }
}

class InputNamesWithPads : public key_test::KeyInputTest {};

// Style 0 picks the table by the pad in use: letters for a controller, circled numbers for a
// joystick.
TEST_F(InputNamesWithPads, AutomaticStyleNumbersTheButtonsOfAJoystickOnly) {
  UseController();
  EXPECT_EQ(get_input_name(4, 0), "LB");
  DetachPad();
  UseJoystick();
  // A controller still attached would select the lettered table and spoil the next check.
  ASSERT_EQ(DIApplication::Instance()->xinput(), nullptr);
  EXPECT_EQ(get_input_name(4, 0), "⑤");
  EXPECT_EQ(get_input_name(4, 2), "LB");
  EXPECT_EQ(get_input_name(25, 0), "25");
}

TEST_F(InputNamesWithPads, KeyNamesLoseTheirWhiteSpace) {
  struct Case {
    unsigned key;
    const char* name;
  } cases[] = {
      {0x21, "PageUp"}, {0x90, "NumLock"}, {0x14, "CapsLock"}, {0x24, "Home"},
      {0x20, "スペース"}, {0x6B, "テンキーの+"}, {0xA1, "Shift"}, {'A', "A"},
  };
  // The keys are Windows virtual-key codes; right Shift, 0xA1, is named without its side.
  for (const Case& c : cases) EXPECT_EQ(get_key_display_name(c.key), c.name) << std::hex << c.key;
  EXPECT_EQ(DIApplication::GetKeyName(0), "");
  EXPECT_EQ(get_key_display_name(0), "");
  // Comes last, since names can no longer be looked up afterwards.
  DIApplication::Terminate();
  EXPECT_EQ(get_key_display_name(0x21), "");  // without the input system no key has a name
}

}  // namespace

namespace {

TEST(InputNames, KeyNameWordsLoseAsciiAndFullWidthSpaces) {
  EXPECT_EQ(velkor::data::join_key_name_words("Page Up"), "PageUp");
  // The wide space, the tab and the trailing space all go, and the words are joined.
  EXPECT_EQ(velkor::data::join_key_name_words("テンキー　の\t+ "), "テンキーの+");
  EXPECT_EQ(velkor::data::join_key_name_words(""), "");
  EXPECT_EQ(velkor::data::join_key_name_words("a\nb\rc\vd\fe_f"), "abcde_f") << "every ASCII space goes, nothing else";
}

}  // namespace
