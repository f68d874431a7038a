// Paging and organizing of the item lists on small tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/items/organize_order.h"
#include "camp/items/packed_itemlike_plugin.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "tests/camp/item_rows_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;
namespace camp = velkor::camp;
using data::item_t;

// Checks how a bag is split into pages, titled, turned and organized. The fixture writes five item
// kinds into the unit table and supplies the two page-title formats; tests fill the global bag and
// attach a small plugin that reports which bag indices its page shows. Filling a page also brings
// the current page back into range, so page and title are read after it. The ordering rules are
// first checked on pairs of items, then through organize on a whole bag.
constexpr int32_t kPlayer = 10;
constexpr int32_t kOther = 11;
constexpr int32_t kPotion = 0x06000001;  // stacks up to 10, sort value 5
constexpr int32_t kHerb = 0x06000002;    // stacks up to 10, sort value 3
constexpr int32_t kRing = 0x0a000001;    // category 0x21000001, sort value 7
constexpr int32_t kRing2 = 0x0a000002;   // category 0x21000001, sort value 7
constexpr int32_t kSword = 0x07000001;   // sort value 9

// Builds a table entry whose sort value and category are set by hand, as these two fields drive
// the organizing order.
velkor::info::unitinf_t Kind(int32_t id, int32_t type, int32_t stack, int32_t sort, int32_t category) {
  velkor::info::unitinf_t kind = game_tables::Item(id, type, 0x01, stack);
  kind.value = sort;
  kind.family_id = category;
  return kind;
}

class BagPlugin : public camp::packed_itemlike_plugin_t {
 public:
  // The base itemlike_plugin_t is virtual, so this most derived class has to initialize it itself;
  // the call made by packed_itemlike_plugin_t is ignored.
  BagPlugin() : itemlike_plugin_t(nullptr), packed_itemlike_plugin_t(nullptr, &data::bag()) {}
  velkor::string_t title() override { return "Bag"; }
  std::unique_ptr<camp::itemlike_data_t> make_data(const item_t& item, int32_t index) override {
    return std::make_unique<camp_test::PlainBagRow>(nullptr, item, index);
  }
  // The bag indices of the rows the current page shows.
  std::vector<int32_t> PageIndices() {
    // Runs the real page filling and keeps each row's bag index. The reference cast throws if a
    // row is not one that make_data built.
    std::vector<int32_t> shown;
    fill_page(data::bag().records(), [&shown](std::unique_ptr<camp::itemlike_data_t> row) {
      shown.push_back(dynamic_cast<camp_test::PlainBagRow&>(*row).index);
    });
    return shown;
  }
};

class CampPagedItemsTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    Write<velkor::info::unitinf_t>(
        "btUnit", {Kind(kPotion, 6, 10, 5, 0x21000002), Kind(kHerb, 6, 10, 3, 0x21000002),
                   Kind(kRing, 10, 1, 7, 0x21000001), Kind(kRing2, 10, 1, 7, 0x21000001),
                   Kind(kSword, 7, 0x01, 9, 0x21000003)});
    get_bt_text_group(0)[191] = "%d/%d";
    get_bt_text_group(0)[192] = "Page %d of %d";
  }
  // The text group outlives the test, so the added formats are taken out again.
  void TearDown() override {
    get_bt_text_group(0).erase(191);
    get_bt_text_group(0).erase(192);
    GameTablesTest::TearDown();
  }

  static item_t Make(int32_t id, int32_t count = 1) { return camp_test::MakeItem(id, count); }
  // Replaces the bag's contents with equal rings. Rings stack only to 1, so count is also the
  // number of records.
  static void Bag(size_t count) { data::bag().modify().assign(count, Make(kRing)); }
};

TEST_F(CampPagedItemsTest, PageCountAndTitleAtThePageBoundaries) {
  struct Case {
    size_t items;
    int32_t page, pages;
    const char* title;
    // Ten items fill a page, so 10 still give one page and 11 give two. An empty bag counts as one
    // page. A single page uses the short title, more pages the long one. Page 7 of 25 items falls
    // back to index 2, showing 20 to 24.
    std::vector<int32_t> shown;
  } cases[] = {
      {0, 0, 1, "1/1", {}},
      {10, 0, 1, "1/1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {11, 0, 2, "Page 1 of 2", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {11, 1, 2, "Page 2 of 2", {10}},
      {25, 2, 3, "Page 3 of 3", {20, 21, 22, 23, 24}},
      {25, 7, 3, "Page 3 of 3", {20, 21, 22, 23, 24}},  // out of range: clamped
  };
  for (const Case& c : cases) {
    Bag(c.items);
    BagPlugin plugin;
    // The field is named through its base because a method of the same name hides it in the
    // plugin.
    plugin.paged_item_plugin_t::current_page = c.page;
    EXPECT_EQ(plugin.PageIndices(), c.shown) << c.items << " items, page " << c.page;
    EXPECT_EQ(plugin.page_count(), c.pages) << c.items;
    EXPECT_EQ(std::string(plugin.title_right().c_str()), c.title) << c.items << " items, page " << c.page;
  }
}

TEST_F(CampPagedItemsTest, RemovingItemsClampsThePageToTheNewLastPage) {
  Bag(25);
  BagPlugin plugin;
  plugin.paged_item_plugin_t::current_page = 2;
  plugin.PageIndices();
  // Twenty items leave two pages, so index 2 no longer exists and the page drops to index 1, items
  // 10 to 19.
  data::bag().modify().resize(20);
  EXPECT_EQ(plugin.PageIndices(), (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(plugin.current_page(), 1);
}

TEST_F(CampPagedItemsTest, TurningWrapsOrClampsAndRebuildsOnlyOnAChange) {
  struct Case {
    int32_t from;
    int8_t step;
    bool clamp;
    int32_t to;
    bool handled;
    // With three pages, a step back from 0 wraps to 2, or stays at 0 when clamped. A clamped turn
    // that moves nothing is still handled but causes no refresh; a step of 0 is not handled at
    // all. A step of 5 from page 1 ends on 2, not on 0 as a plain remainder of 6 would.
    int refreshes;
  } cases[] = {
      {0, -1, false, 2, true, 1}, {0, -1, true, 0, true, 0}, {2, 1, false, 0, true, 1},
      {2, 1, true, 2, true, 0},   {1, 1, false, 2, true, 1}, {1, -1, true, 0, true, 1},
      {1, 0, false, 1, false, 0}, {1, 5, false, 2, true, 1},
  };
  Bag(25);
  for (const Case& c : cases) {
    BagPlugin plugin;
    plugin.PageIndices();
    int refreshes = 0;
    // The hook is set after the page was filled, so it counts only the refreshes caused by
    // turn_page.
    plugin.refresh_owner = [&refreshes] { ++refreshes; };
    plugin.paged_item_plugin_t::current_page = c.from;
    EXPECT_EQ(plugin.turn_page(c.step, c.clamp), c.handled) << c.from << " step " << int(c.step);
    EXPECT_EQ(plugin.current_page(), c.to) << c.from << " step " << int(c.step) << " clamp " << c.clamp;
    EXPECT_EQ(refreshes, c.refreshes) << c.from << " step " << int(c.step);
  }
}

TEST_F(CampPagedItemsTest, RowsAndPrefixOfThePagedList) {
  BagPlugin plugin;
  EXPECT_EQ(plugin.visible_rows(), 12) << "ten items, organize line, close line in the camp";
  plugin.set_organize_shown(false);
  EXPECT_EQ(plugin.visible_rows(), 11);
  plugin.paged = false;
  // Without paging the list shows 15 rows and has no page title.
  EXPECT_EQ(plugin.visible_rows(), 15);
  EXPECT_TRUE(plugin.title_right().empty());
  EXPECT_EQ(std::string(plugin.command_prefix().c_str()), "{00}{00}");
}

TEST_F(CampPagedItemsTest, CountTitleShowsRecordsAndCapacity) {
  get_bt_text_group(0)[60] = "Belongings";
  Bag(3);
  data::bag().set_limit(24);
  BagPlugin plugin;
  EXPECT_EQ(std::string(plugin.count_title(60).c_str()), "Belongings 3/24");
  get_bt_text_group(0).erase(60);
}

TEST_F(CampPagedItemsTest, OrganizeOrderRules) {
  item_t worn_sword = Make(kSword);
  worn_sword.wearer = kPlayer;
  item_t others_sword = Make(kSword);
  others_sword.wearer = kOther;
  item_t unknown_ring = Make(kRing);
  unknown_ring.make_unidentified();
  item_t unknown_ring2 = Make(kRing2);
  unknown_ring2.make_unidentified();
  item_t marked_sword = Make(kSword);
  marked_sword.flags |= item_t::kMark;
  struct Case {
    const char* rule;
    item_t first, second;
  } cases[] = {
      {"the player's worn item first", worn_sword, Make(kPotion)},
      {"the player's worn items before others' worn items", worn_sword, others_sword},
      {"others' worn items before unworn", others_sword, Make(kPotion)},
      {"identified before unidentified of one category", Make(kRing2), unknown_ring},
      {"smaller sort value first", Make(kHerb), Make(kPotion)},
      {"more added abilities first", marked_sword, Make(kSword)},
      {"larger stack first", Make(kPotion, 3), Make(kPotion, 1)},
  };
  const camp::organize_context_t context{kPlayer, {10.0, 10.0, 10.0, 10.0}};
  // Each pair is compared both ways, since a sort needs an order in which two items never both
  // come first.
  for (const Case& c : cases) {
    EXPECT_TRUE(camp::organizes_before(c.first, c.second, context)) << c.rule;
    EXPECT_FALSE(camp::organizes_before(c.second, c.first, context)) << c.rule;
  }
  // Two unidentified rings of one category compare equal although their ids differ, so their order
  // in the bag has to decide.
  EXPECT_FALSE(camp::organizes_before(unknown_ring, unknown_ring2, context)) << "two unidentified are equal";
  EXPECT_FALSE(camp::organizes_before(unknown_ring2, unknown_ring, context)) << "two unidentified are equal";
}

TEST_F(CampPagedItemsTest, OrganizeMergesStacksAndKeepsTies) {
  item_t unknown_ring = Make(kRing);
  unknown_ring.make_unidentified();
  item_t unknown_ring2 = Make(kRing2);
  unknown_ring2.make_unidentified();
  // The potions merge into one stack, 2 + 3 = 5, within their limit of 10. The herb's sort value 3
  // puts it before the potion's 5. The unidentified rings tie, so kRing2 stays ahead of kRing as
  // it was in the bag.
  data::bag().modify() = {unknown_ring2, Make(kPotion, 2), unknown_ring, Make(kHerb, 1), Make(kPotion, 3)};
  BagPlugin plugin;
  plugin.organize(0);
  std::vector<std::pair<int32_t, int32_t>> order;
  for (const item_t& item : data::bag().records()) order.push_back({item.id, item.stack_count});
  EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{
                       {kHerb, 1}, {kPotion, 5}, {kRing2, 1}, {kRing, 1}}));
}

// Only a format with exactly two %d conversions is filled in; %% counts as plain text. Others come
// back unchanged, as %s or %n would make a printf-style call treat the numbers as pointers.
TEST(CampDataFormats, MismatchedConversionsShowTheRawText) {
  struct Case {
    const char* format;
    const char* shown;
  } cases[] = {
      {"%s%s%n", "%s%s%n"}, {"%d/%d", "3/4"}, {"%d", "%d"}, {"%d%%/%d", "3%/4"}, {"%d/%s", "%d/%s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(velkor::data::format_data_numbers(c.format, 3, 4).c_str()), c.shown) << c.format;
}

}  // namespace
