// Item-list rows and the plugin's defaults on small tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/items/item_data.h"
#include "camp/items/itemlike_plugin.h"
#include "data/items/item_list.h"
#include "scene/node/inputter.h"
#include "tests/camp/item_rows_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
using data::item_t;
using Row = camp_test::PlainBagRow;

constexpr int32_t kPotion = 0x06000001;  // stacks up to 10
constexpr int32_t kRing = 0x0a000001;    // does not stack
constexpr int32_t kSword = 0x07000001;

class CampItemRowsTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    // The table is written after the base set-up and before any item is made, because MakeItem
    // looks its kind up by id.
    Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kPotion, 6, 0x01, 10),
                                              game_tables::Item(kRing, 10, 0x01, 1),
                                              game_tables::Item(kSword, 7, 0x01, 0x01)});
    // Names are keyed by item id in text group 1, which outlives the test, so TearDown erases the
    // same three ids.
    get_bt_text_group(1)[kPotion] = "Potion";
    get_bt_text_group(1)[kRing] = "Ring";
    get_bt_text_group(1)[kSword] = "Sword";
  }
  void TearDown() override {
    for (int32_t id : {kPotion, kRing, kSword}) get_bt_text_group(1).erase(id);
    GameTablesTest::TearDown();
  }

  static item_t Make(int32_t id, int32_t count = 1) { return camp_test::MakeItem(id, count); }
};

// A stackable kind shows its count even at 1 or 0, while a kind that does not stack shows one only
// above 1: the ring gives an empty text for 1 and x2 for 2.
TEST_F(CampItemRowsTest, CountColumnShowsStacksAndStackableSinglesOnly) {
  struct Case {
    int32_t id, count;
    const char* text;
  } cases[] = {
      {kPotion, 3, "x3"},
      {kPotion, 1, "x1"},
      {kPotion, 0, "x0"},
      {kRing, 1, ""},
      {kRing, 2, "x2"},
      {kSword, 1, ""},
  };
  for (const Case& c : cases) {
    // The row gets no system, so the count text has to come from the item alone.
    const Row row(nullptr, Make(c.id, c.count));
    EXPECT_EQ(std::string(row.count_text().c_str()), c.text) << std::hex << c.id << " x" << c.count;
  }
}

TEST_F(CampItemRowsTest, LabelPutsTheWearerIconCellBeforeTheName) {
  const Row sword(nullptr, Make(kSword));
  const std::string label = sword.label().c_str();
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // icon cell is a prefix.
  EXPECT_EQ(label.rfind("{00}", 0), 0u) << label;
  EXPECT_NE(label.find("Sword"), std::string::npos) << label;
  EXPECT_TRUE(Row(nullptr, item_t{}).label().empty()) << "no item, no label";
}

TEST_F(CampItemRowsTest, KeyCarriesTheLevelOfEquipmentOnly) {
  item_t sword = Make(kSword);
  sword.level = 4;
  // The potion gets a level as well, to show that the key drops it: the sword's key ends in 4, the
  // potion's in 0.
  item_t potion = Make(kPotion, 3);
  potion.level = 4;
  EXPECT_EQ(Row(nullptr, sword).key(), (std::pair<int32_t, int32_t>{kSword, 4}));
  EXPECT_EQ(Row(nullptr, potion).key(), (std::pair<int32_t, int32_t>{kPotion, 0}));
}

TEST_F(CampItemRowsTest, IdentifiedItemNeedsAnItemKindAndTheIdentification) {
  item_t unknown = Make(kRing);
  // The two ring rows differ only in this call, so the identification alone decides between them;
  // the empty item covers the missing kind.
  unknown.make_unidentified();
  EXPECT_TRUE(Row(nullptr, Make(kRing)).is_identified_item());
  EXPECT_FALSE(Row(nullptr, unknown).is_identified_item());
  EXPECT_FALSE(Row(nullptr, item_t{}).is_identified_item());
}

TEST_F(CampItemRowsTest, BelongingsRowHoldsItsBagIndex) {
  const Row row(nullptr, Make(kPotion, 2), 5);
  // The row points at the shared bag itself, not at a copy, and keeps the index it was given.
  EXPECT_EQ(row.list, &data::bag());
  EXPECT_EQ(row.index, 5);
}

TEST_F(CampItemRowsTest, LocateInBagSearchesFromTheHintThenFromTheStart) {
  // Potions lie at 0 and 2, the ring at 1 and the sword at 3. A potion sought from hint 1 is found
  // at 2; from hint 3 only the sword is left, so the search starts over and finds 0.
  data::bag().modify() = {Make(kPotion), Make(kRing), Make(kPotion), Make(kSword)};
  struct Case {
    int32_t id;
    uint32_t hint;
    int32_t whole;
    bool found;
    int32_t index;
  } cases[] = {
      {kPotion, 1, 0, true, 2},   // from the hint onwards first
      {kPotion, 3, 0, true, 0},   // nothing after the hint: from the start
      {kPotion, 99, 0, true, 0},  // hint past the end
      {kRing, 2, 0, true, 1},
      {0x06000999, 0, 0, false, -1},
      {0, 0, 0, false, -1},
      {0, 0, 1, true, -1},  // the whole list
  };
  for (const Case& c : cases) {
    // A failed search answers index -1, but so does the whole-list request, which counts as found.
    // Callers must therefore test the flag and not the index.
    const auto [found, index] = velkor::camp::locate_in_bag({c.id, c.hint, c.whole});
    EXPECT_EQ(found, c.found) << std::hex << c.id << " hint " << std::dec << c.hint;
    EXPECT_EQ(index, c.index) << std::hex << c.id << " hint " << std::dec << c.hint;
  }
}

// Overrides just the title and the fill, so the other answers checked below are those of the base
// class.
class BarePlugin : public velkor::camp::itemlike_plugin_t {
 public:
  using itemlike_plugin_t::itemlike_plugin_t;
  velkor::string_t title() override { return "Bare"; }
  void fill(velkor::widget::menu::menu_t&, velkor::camp::itemlike_menu_t&) override {}
};

// Runs without the tables fixture and with a null system, so these defaults must not need either.
TEST(CampItemPlugin, BarePluginAnswersTheDefaults) {
  BarePlugin plugin(nullptr);
  // The next menu starts at the list's left edge plus its width plus the gap: 10 + 337 - 7 = 340.
  // A negative gap makes the two overlap.
  EXPECT_FLOAT_EQ(plugin.offset_x(10.0f, 337.0f, -7.0f), 340.0f);
  EXPECT_EQ(plugin.visible_rows(), 15);
  EXPECT_EQ(plugin.width(), 337);
  velkor::camp::itemlike_plugin_t::position_t position{70, 133};
  // The position is passed by reference for a plugin to change; the default leaves both
  // coordinates as they were.
  plugin.adjust_position(position);
  EXPECT_EQ(position.x, 70);
  EXPECT_EQ(position.y, 133);
  EXPECT_TRUE(plugin.title_right().empty());
  EXPECT_TRUE(plugin.header_left().empty());
  EXPECT_TRUE(plugin.header_right().empty());
  EXPECT_TRUE(plugin.command_prefix().empty());
  EXPECT_EQ(plugin.empty_text_id(), 127);
  // No row is asked for at the start: -1 lies outside the row indices, which begin at 0.
  EXPECT_EQ(plugin.initial_row(), -1);
  EXPECT_FALSE(plugin.has_close_line());
  EXPECT_FALSE(plugin.uses_command_19());
  EXPECT_FALSE(plugin.digit_picks_row());
  EXPECT_TRUE(plugin.is_enabled());
  EXPECT_FALSE(plugin.digit_registers_shortcut());
  EXPECT_TRUE(plugin.uses_balloon());
  EXPECT_FALSE(plugin.in_battle()) << "no game data: not in battle";
  EXPECT_FALSE(plugin.is_paged());
  EXPECT_EQ(plugin.current_page(), 0);
  EXPECT_EQ(plugin.page_count(), 1);
  EXPECT_FALSE(plugin.turn_page(1, false)) << "a plain list leaves paging keys to the widget";
  EXPECT_EQ(plugin.auto_organize_mode(), 0);
  const velkor::inputter::state_t state{};
  EXPECT_EQ(plugin.on_close(state), velkor::camp::kNoAnswer);
}

}  // namespace
