// The key configuration's rules for binding keys: the key check, the conflict search, the
// setters, the display text, and the walks over group two and the number slots.
#include "data/keys/key_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/data/key_input_fixture.h"

using velkor::data::KEYCFG;

namespace {

KEYCFG Defaults() {
  KEYCFG config;
  config.set_defaults();
  return config;
}

TEST(KeyConfigRules, CheckKeyForbidsRefusesOrListsTheCommandsUsingTheKey) {
  const KEYCFG config = Defaults();
  struct Case {
    int command;
    unsigned key;
    int verdict;
    std::vector<int> ids;
  } cases[] = {
      {1, 0xF4, -1, {}},          // forbidden before refused
      {7, 0x00, -1, {}},
      {1, 0x1B, 0, {}},           // Escape
      {3, 0x7E, 0, {}},           // F15
      {3, 0xA5, 0, {}},           // right Alt
      {100, 0x20, 0, {}},         // SPACE, BACK, ESCAPE: never a number slot's
      {109, 0x08, 0, {}},
      {7, 0x08, 1, {}},
      {1, 0x25, 1, {50}},         // LEFT: direction 50
      {1, 0x20, 1, {3}},          // the primary group only
      {7, 0x20, 1, {}},           // command 7 itself is dropped
      {8, 0x20, 1, {7}},
      {8, '1', 1, {100}},
      {100, '2', 1, {101}},
      {6, 0x20, 1, {}},           // 6 searches nothing
      {6, 0x25, 1, {50}},
      {55, 0x09, 1, {6}},         // a direction searches both groups; 6 once
      {2, 'Q', 1, {}},
  };
  for (const Case& c : cases) {
    const KEYCFG::key_check_t check = config.check_key(c.command, c.key);
    EXPECT_EQ(check.verdict, c.verdict) << c.command << " " << std::hex << c.key;
    EXPECT_EQ(check.ids, c.ids) << c.command << " " << std::hex << c.key;
  }
}

TEST(KeyConfigRules, FindConflictsSortsDropsDuplicatesAndTheCommandItself) {
  const KEYCFG config = Defaults();
  struct Case {
    std::vector<int> out;
    int kind, command, value;
    std::vector<int> expected;
  } cases[] = {
      {{}, 2, 1, 3, {3}},              // pad byte 3 (X) is 3's; 4 (Y) is 6's
      {{}, 2, 1, 4, {6}},
      {{}, 2, 9, 3, {7}},
      {{}, 2, 9, 6, {}},               // 9 itself
      {{57, 7, 7}, 1, 9, 0x20, {7, 57}},
      {{}, 1, 3, 0xA2, {1}},
      {{}, 1, 60, 0x0D, {2}},          // a number outside the groups searches both
      {{}, 3, 60, 0x0D, {}},           // any other kind matches nothing
      {{4}, 1, 6, 0x0D, {4}},          // 6: nothing searched, the list still sorted
  };
  for (const Case& c : cases) {
    std::vector<int> out = c.out;
    EXPECT_EQ(config.find_conflicts(out, c.kind, c.command, c.value), c.expected.empty()) << c.command;
    EXPECT_EQ(out, c.expected) << c.command << " " << c.value;
  }
}

TEST(KeyConfigRules, SettersWriteEveryRecordOfTheCommandAndFoldKeys) {
  KEYCFG config = Defaults();
  EXPECT_TRUE(config.set_key(6, 0xA3));  // right Ctrl
  EXPECT_EQ(config.primary(6)->key, 0xA2);
  EXPECT_EQ(config.secondary(6)->key, 0xA2);
  EXPECT_TRUE(config.set_pad(6, 9));
  EXPECT_EQ(config.primary(6)->pad_button, 10);
  EXPECT_EQ(config.secondary(6)->pad_button, 10);
  EXPECT_TRUE(config.set_pad(9, -1));
  EXPECT_EQ(config.secondary(9)->pad_button, 0);
  EXPECT_TRUE(config.set_key(55, 0xA1));  // a direction keeps the key as given
  EXPECT_EQ(config.direction_key(55), 0xA1);
  EXPECT_FALSE(config.set_pad(55, 1));
  EXPECT_FALSE(config.set_key(15, 'A'));
  EXPECT_FALSE(config.set_pad(0, 1));

  // A key stored unfolded is folded by the next key setter's walk, whatever it binds.
  config.secondary(12)->key = 0xA5;
  config.set_key(109, 'Z');
  EXPECT_EQ(config.secondary(12)->key, 0xA4);
  EXPECT_EQ(config.secondary(109)->key, 'Z');

  // The setters leave the overlaps as they were until the next rebuild.
  config.set_key(1, 0x20);
  EXPECT_TRUE(config.primary(1)->keyboard_overlaps.empty());
  config.rebuild_overlaps();
  EXPECT_EQ(config.primary(1)->keyboard_overlaps.size(), 1u);
  EXPECT_EQ(config.primary(3)->keyboard_overlaps.size(), 1u);
  EXPECT_EQ(config.secondary(7)->keyboard_overlaps.size(), 2u);
}

TEST(KeyConfigRules, CanonicalKeysAndMadeBindings) {
  const struct {
    unsigned key, folded;
  } keys[] = {{0x5C, 0x5B}, {0xA1, 0xA0}, {0xA3, 0xA2}, {0xA5, 0xA4}, {0x5B, 0x5B}, {0x10, 0x10}, {'A', 'A'}};
  for (const auto& k : keys) {
    EXPECT_EQ(velkor::data::canonical_vk(k.key), k.folded);
    const KEYCFG::overlapable_t binding = KEYCFG::make_binding(k.key, 0);
    EXPECT_EQ(binding.key, k.folded);
    EXPECT_EQ(binding.pad_button, 1);  // button 0 is stored as 1
  }
  EXPECT_EQ(KEYCFG::make_binding(0, -1).pad_button, 0);
  const auto pair = KEYCFG::make_binding_pair({0xA1, 5}, {0x5C, 0});
  EXPECT_EQ(pair[0].key, 0xA1);  // a pair is taken as given
  EXPECT_EQ(pair[0].pad_button, 5);
  EXPECT_EQ(pair[1].key, 0x5C);
  EXPECT_TRUE(pair[0].keyboard_overlaps.empty());
}

TEST(KeyConfigWalks, ShortcutLinksCollectionAndStoredCodes) {
  KEYCFG config;
  config.secondary(101)->key = 'K';
  config.secondary(104)->key = 'K';
  KEYCFG::overlap_list_t from_101;
  config.link_shortcut_overlaps(101, 1, 'K', from_101);
  ASSERT_EQ(from_101.size(), 1u);
  ASSERT_EQ(config.secondary(104)->keyboard_overlaps.size(), 1u);
  EXPECT_EQ(config.secondary(104)->keyboard_overlaps[0], from_101[0]);
  EXPECT_TRUE(config.secondary(101)->keyboard_overlaps.empty());
  KEYCFG::overlap_list_t from_104;
  config.link_shortcut_overlaps(104, 1, 'K', from_104);
  ASSERT_EQ(config.secondary(101)->keyboard_overlaps.size(), 1u);
  EXPECT_EQ(config.secondary(101)->keyboard_overlaps[0], from_104[0]);
  EXPECT_EQ(config.secondary(104)->keyboard_overlaps.size(), 1u);
  EXPECT_NE(from_101[0], from_104[0]);

  config.clear_overlaps();
  EXPECT_TRUE(config.secondary(101)->keyboard_overlaps.empty());
  EXPECT_TRUE(config.secondary(104)->keyboard_overlaps.empty());
  EXPECT_EQ(from_101[0].use_count(), 1);  // the entries are released by the bindings

  // Code 0 lists every binding without a key: all of group two, then the slots but 101, 104.
  std::vector<int> unbound;
  config.collect_shortcuts_using(1, 0, unbound);
  const std::vector<int> expected = {6, 7, 8, 9, 10, 11, 12, 13, 14, 100, 102, 103, 105, 106, 107, 108, 109};
  EXPECT_EQ(unbound, expected);

  KEYCFG defaults = Defaults();
  defaults.apply_stored_codes({});
  EXPECT_EQ(defaults.secondary(9)->value(), 0x0623u);
  defaults.apply_stored_codes({{{9, 0}, 0x41}, {{9, 1}, 0x42}, {{1, 0}, 0x43}, {{106, 0}, 0x44}});
  EXPECT_EQ(defaults.secondary(9)->value(), 0x41u);
  EXPECT_EQ(defaults.primary(1)->key, 0xA2);  // group one is not among these walks
  EXPECT_EQ(defaults.secondary(106)->key, 0x44);
  EXPECT_EQ(defaults.secondary(107)->key, '8');

  std::vector<int> numbers;
  EXPECT_TRUE(defaults.walk_group_two([&](int number, const KEYCFG::overlapable_t&) {
    numbers.push_back(number);
    return number == 8;
  }));
  EXPECT_EQ(numbers, (std::vector<int>{6, 7, 8}));
  EXPECT_FALSE(defaults.walk_group_one([](int, const KEYCFG::overlapable_t&) { return false; }));
}

class KeyConfigText : public key_test::KeyInputTest {};

TEST_F(KeyConfigText, NamesEachBindingOnceJoinedWithASlash) {
  KEYCFG config = Defaults();
  const auto always = [](int) { return true; };
  struct Case {
    int kind, command;
    const char* text;
  } cases[] = {
      {1, 10, "PageUp"},
      {1, 3, "スペース"},
      {2, 3, "[00bdff]Ｘ[]"},
      {2, 6, "[ffff00]Ｙ[]"},  // two records, one name
      {1, 6, "Tab"},
      {1, 50, "←"},
      {1, 54, ""},             // an unbound direction
      {2, 50, ""},
      {3, 2, ""},
      {1, 0, ""},
      {2, 8, ""},              // no button
      {1, 109, "0"},
      {1, 77, ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(config.key_text(c.kind, c.command, always).c_str(), c.text) << c.command;
  }

  config.secondary(6)->key = 0x24;
  EXPECT_STREQ(config.key_text(1, 6, always).c_str(), "Tab / Home");
  int asked = 0;
  const auto second_only = [&asked](int number) { return ++asked == 2 && number == 0; };
  EXPECT_STREQ(config.key_text(1, 6, second_only).c_str(), "Home");
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(config.key_text(1, 6, [](int) { return false; }).empty());
}

}  // namespace
