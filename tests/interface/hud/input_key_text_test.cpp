// The battle inputs' key texts over a key configuration and text table of the test's own.
#include "interface/hud/input_key_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using velkor::basic_string_t;
using velkor::Interface::first_key_alternative;
using velkor::Interface::join_key_texts;
using velkor::Interface::key_text_source_t;
using velkor::Interface::key_texts_t;

// A key configuration, pad and text table of the test's own.
class fake_source_t final : public key_text_source_t {
 public:
  // Keyed by kind and slot. Kind 1 serves device 2, the keyboard, and kind 2 serves device 3, the
  // pad.
  std::map<std::pair<int, int>, std::string> bindings;
  // Indexed directly by kind, so a kind outside 0 to 2 would read past the array.
  bool alt[3] = {false, false, false};
  // The Windows codes for the left, up, right and down arrows. Slots 50 to 53 follow the same
  // order.
  std::array<std::uint8_t, 4> directions = {0x25, 0x26, 0x27, 0x28};
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> fixed;
  bool pad = false;
  std::map<std::pair<int, int>, std::string> pad_names;

  basic_string_t<char> binding_text(int kind, int slot) const override {
    const auto found = bindings.find({kind, slot});
    // An unbound slot gives an empty text, which the composed result shows as a dash.
    return found == bindings.end() ? basic_string_t<char>() : basic_string_t<char>(found->second);
  }
  bool alternative(int kind) const override { return alt[kind]; }
  std::array<std::uint8_t, 4> direction_keys() const override { return directions; }
  // Only Escape has a name here, so a lookup of another key would show up in a result as a
  // question mark.
  std::string key_display_name(unsigned key) const override { return key == 0x1B ? "Esc" : "?"; }
  basic_string_t<char> fixed_text(std::int32_t id, std::int32_t index) const override {
    const auto found = fixed.find({id, index});
    return found == fixed.end() ? basic_string_t<char>() : basic_string_t<char>(found->second);
  }
  bool pad_present() const override { return pad; }
  // The second argument picks one of two name sets for the same button. Renaming looks for the
  // first and puts in the second.
  std::string pad_button_name(int button, int naming) const override {
    const auto found = pad_names.find({button, naming});
    return found == pad_names.end() ? std::string() : found->second;
  }
};

// Slots 12 and 13 share Ins on purpose, to test that a repeated key is listed once. In the fixed
// texts the second number is the device: 312 reads Move for device 0, Arrows for the keyboard and
// Stick for the pad.
fake_source_t keyboard_and_pad() {
  fake_source_t source;
  source.bindings = {{{1, 1}, "Ctrl"}, {{1, 2}, "Enter"},  {{1, 3}, "Space"}, {{1, 4}, "Q"},
                     {{1, 5}, "Shift"}, {{1, 6}, "Tab"},   {{1, 7}, "Space"}, {{1, 8}, "Home"},
                     {{1, 9}, "End"},   {{1, 12}, "Ins"},  {{1, 13}, "Ins"},  {{1, 14}, "Del"},
                     {{1, 50}, "Left"}, {{1, 51}, "Up"},   {{1, 52}, "Right"}, {{1, 53}, "Down"},
                     {{2, 1}, "(2)"},   {{2, 2}, "(1) / (3)"}, {{2, 7}, "(4)"}};
  source.fixed = {{{308, 0}, "Confirm"}, {{310, 0}, "Turn"}, {{312, 0}, "Move"}, {{312, 2}, "Arrows"},
                  {{312, 3}, "Stick"}, {{309, 2}, "K309"}, {{316, 2}, "K316"}, {{321, 1}, "Wheel"}};
  return source;
}

struct key_text_case_t {
  const char* name;
  std::int32_t id;
  int device;
  int mode;
  bool first_only;
  const char* expected;
};

// The mode decides how 313 to 315 use their modifier. For 314 in mode 1, slot 5 gives Shift and
// the direction text is that of device 0, so the result is Shift + Move. For 315 in mode 2 the
// direction comes from the device itself, giving Tab + Arrows. Mode 0 leaves the bare modifier.
TEST(InputKeyText, ComposesEachIdFromTheBindingsOrTheFixedTexts) {
  const key_text_case_t cases[] = {
      {"fixed text of a plain device", 321, 1, 1, false, "Wheel"},
      {"missing fixed text", 330, 0, 1, false, "-"},
      {"confirm", 308, 2, 1, false, "Enter"},
      {"unbound slot", 314, 3, 0, false, "-"},
      {"309 without the option byte takes its fixed text", 309, 2, 1, false, "K309"},
      {"310 pairs slot 3 with the confirm text", 310, 2, 1, false, "Space + Confirm"},
      {"311 pairs slot 1 with the confirm text", 311, 2, 1, false, "Ctrl + Confirm"},
      {"316 is always fixed", 316, 2, 1, false, "K316"},
      {"cursor keys give the fixed direction text", 312, 2, 1, false, "Arrows"},
      {"the pad's direction text is fixed", 312, 3, 1, false, "Stick"},
      {"mode 0 adds no modifier", 313, 2, 0, false, "Ctrl"},
      {"mode 1 composes the modifier for device 0", 314, 2, 1, false, "Shift + Move"},
      {"mode 2 composes the modifier for the device", 315, 2, 2, false, "Tab + Arrows"},
      {"the keyboard's 317 lists Escape", 317, 2, 1, false, "Space / Esc"},
      {"the pad's 317 is its binding", 317, 3, 1, false, "(4)"},
      {"a key in two slots is listed once", 318, 2, 1, false, "Ins / Del"},
      {"two slots", 319, 2, 1, false, "Home / End"},
      {"first only keeps the first alternative", 317, 2, 1, true, "Space"},
      {"first only leaves a single name", 308, 2, 1, true, "Enter"},
      {"first only cuts before the modifier is added", 313, 3, 2, true, "(2) + Stick"},
  };
  fake_source_t source = keyboard_and_pad();
  for (const key_text_case_t& test : cases) {
    // A new object for each row, so nothing remembered from one input can affect the next.
    key_texts_t texts(source);
    EXPECT_EQ(texts.get_input_key_text(test.id, test.device, test.mode, test.first_only).to_std_string(),
              test.expected)
        << test.name;
  }
}

TEST(InputKeyText, OptionByteSwitchesTheCombinedInputs) {
  fake_source_t source = keyboard_and_pad();
  // Sets the byte of the keyboard's kind only. 309 then becomes a real combination, 310 moves to
  // slot 4, and 311 pairs with the text of 310 instead of the confirm text.
  source.alt[1] = true;
  key_texts_t texts(source);
  EXPECT_EQ(texts.compose_key_text(2, 309, false).to_std_string(), "Ctrl + Confirm");
  EXPECT_EQ(texts.compose_key_text(2, 310, false).to_std_string(), "Q");
  EXPECT_EQ(texts.compose_key_text(2, 311, false).to_std_string(), "Ctrl + Turn");
  // Changed after texts was built, and the next call still sees it, because the source is read
  // when a text is composed. It must therefore outlive the object.
  source.bindings[{2, 3}] = "(3)";
  EXPECT_EQ(texts.compose_key_text(3, 310, false).to_std_string(), "(3) + Confirm") << "the pad's byte is clear";
}

TEST(InputKeyText, RemappedDirectionKeysAreNamedInUpLeftDownRightOrder) {
  fake_source_t source = keyboard_and_pad();
  // Stored as left, up, right, down but named as up, left, down, right, so A, W, D, S reads WASD.
  source.directions = {'A', 'W', 'D', 'S'};
  source.bindings[{1, 50}] = "A";
  source.bindings[{1, 51}] = "W";
  source.bindings[{1, 52}] = "D";
  source.bindings[{1, 53}] = "S";
  key_texts_t texts(source);
  // Names of one character are run together and need no brackets, even though the flag asks for
  // them.
  EXPECT_EQ(texts.compose_key_text(2, 312, true).to_std_string(), "WASD");
  EXPECT_EQ(texts.get_input_key_text(313, 2, 2, false).to_std_string(), "Ctrl + WASD");

  // One longer name is enough to switch the whole group to a list with slashes, since running the
  // names together would be unreadable. The flag then adds the brackets that keep the list
  // together behind a modifier.
  source.bindings[{1, 53}] = "Num2";
  EXPECT_EQ(texts.compose_key_text(2, 312, false).to_std_string(), "W / A / Num2 / D");
  EXPECT_EQ(texts.compose_key_text(2, 312, true).to_std_string(), "(W / A / Num2 / D)");
}

// Empty texts and repeats are dropped before the count that decides on brackets, so A, nothing and
// A leave a single A without them.
TEST(InputKeyText, JoinKeepsFirstOccurrencesAndWrapsOnlySeveral) {
  EXPECT_EQ(join_key_texts("A", "", "A", true).to_std_string(), "A");
  EXPECT_EQ(join_key_texts("", "B", "C", true).to_std_string(), "(B / C)");
  EXPECT_EQ(join_key_texts("A", "B", "A", false).to_std_string(), "A / B");
  EXPECT_EQ(join_key_texts("", "", "", true).to_std_string(), "");
}

TEST(InputKeyText, FirstAlternativeCutsFromTheFirstSlash) {
  EXPECT_EQ(first_key_alternative(L"A  / B / C"), L"A");
  EXPECT_EQ(first_key_alternative(L"A"), L"A");
  // With nothing after the slash, it is taken as part of the text and no cut is made.
  EXPECT_EQ(first_key_alternative(L"A /"), L"A /") << "nothing follows the slash";
  // A full-width space before the slash is trimmed like an ordinary one.
  EXPECT_EQ(first_key_alternative(L"A\u3000/B"), L"A");
  // Each line is cut on its own, so the second line keeps its first alternative too.
  EXPECT_EQ(first_key_alternative(L"A / B\nC / D"), L"A\nC");
}

TEST(InputKeyText, PadNamesAreRenamedLiterallyOnlyWithAPad) {
  fake_source_t source = keyboard_and_pad();
  // The brackets and the plus sign would have a special meaning in a regular expression. The names
  // must be matched as plain text, or [1]+ would not be found.
  source.bindings[{2, 2}] = "(1) / [1]+";
  source.pad_names = {{{0, 1}, "(1)"}, {{0, 2}, "[A]"}, {{1, 1}, "[1]+"}, {{1, 2}, "B"}, {{2, 1}, "(3)"}};
  {
    key_texts_t texts(source);
    EXPECT_EQ(texts.get_input_key_text(308, 3, 1, false).to_std_string(), "(1) / [1]+");
  }
  // With a pad present, (1) becomes [A] and [1]+ becomes B. Cutting to the first alternative must
  // leave the renamed text, [A].
  source.pad = true;
  key_texts_t texts(source);
  EXPECT_EQ(texts.get_input_key_text(308, 3, 1, false).to_std_string(), "[A] / B");
  EXPECT_EQ(texts.get_input_key_text(308, 3, 1, true).to_std_string(), "[A]");
  EXPECT_EQ(texts.get_input_key_text(308, 2, 1, false).to_std_string(), "Enter") << "the keyboard is never renamed";
}

}  // namespace
