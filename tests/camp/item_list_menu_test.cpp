// The item-list menu over a paged bag list: organize, item, empty and close lines, page turns,
// the organize setting and organizing from the list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/facility/facility_links.h"
#include "camp/items/item_data.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/belongings_menu.h"
#include "camp/menu/command_menu.h"
#include "data/items/item_list.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/item_rows_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp_test::CampTest;

// The bag, the organize link and two texts are shared by the whole program. They are saved or set
// in SetUp and put back in TearDown, while each test fills the bag and opens a real list over it.
class CampItemListMenuTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    saved_bag_ = data::bag().records();
    get_bt_text_group(0)[191] = "%d/%d";
    get_bt_text_group(0)[192] = "%d/%d";
  }
  void TearDown() override {
    // The command menu goes first, before the bag and the texts that its list was opened over are
    // changed back.
    root_.reset();
    camp::set_facility_links({nullptr, nullptr, [] { return 2; }});
    data::bag().modify() = saved_bag_;
    get_bt_text_group(0).erase(191);
    get_bt_text_group(0).erase(192);
    CampTest::TearDown();
  }

  // An identified stackable kind, so that organizing compares stack counts.
  static const velkor::info::unitinf_t* Potion() {
    // The record is static because the items keep a plain pointer to it, so it has to outlive each
    // bag that a test fills.
    static const velkor::info::unitinf_t kind = [] {
      velkor::info::unitinf_t made{};
      made.kind = 6;
      made.stack_limit = 10;
      made.flags1 = velkor::info::unitinf_t::kIdentifiedByDefault;
      return made;
    }();
    return &kind;
  }
  static void Add(int32_t id, int32_t count) {
    data::item_t item;
    item.id = id;
    item.info = Potion();
    item.stack_count = count;
    data::bag().modify().push_back(item);
  }

  // The ids count up from the first one and the items carry no record, which is enough for tests
  // of paging. A count of 0 just empties the bag.
  static void Bag(int count, int32_t first_id = 0x06000001) {
    std::vector<data::item_t>& records = data::bag().modify();
    records.clear();
    for (int i = 0; i < count; ++i) {
      data::item_t item;
      item.id = first_id + i;
      item.stack_count = 1;
      records.push_back(item);
    }
  }

  // Opens the list the way a camp does: start a facility, build its command menu, then open the
  // item list of command 33 from it. The list is then taken from the top of the focus stack, and
  // the result is null if something else has the focus.
  std::shared_ptr<camp::itemlike_menu_t> OpenBagList() {
    system_t_ = start(facility(true, false, false));
    // The command menu is kept in a member, because the list is opened from it and the test goes
    // on using that list after this function has returned.
    root_ = velkor::pre_shared::make<camp::command_menu_t>(system_t_, camp::node_t::path_t{});
    root_->build();
    velkor::inputter::state_t state;
    state.fresh = true;
    EXPECT_TRUE(camp::open_item_list(*root_, camp::make_camp_item_list(*system_t_, 33), state));
    return std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  }

  // The payloads of the list's lines: 49, 41 and 127 as numbers, a row as its bag index + 1000.
  static std::vector<int64_t> Lines(camp::itemlike_menu_t& menu) {
    std::vector<int64_t> lines;
    menu.menu()->for_each_row([&lines](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      if (const auto* row = camp::boxed<camp::row_payload_t>(payload)) {
        const auto* held = dynamic_cast<const camp::item_data_t::holding_t*>(row->first.get());
        // Two marks show up as a mismatch in the expected lines: -1 for a row that holds something
        // other than a bag item, and -2 for a payload that is neither a row nor a number.
        lines.push_back(held != nullptr ? 1000 + held->index : -1);
      } else {
        lines.push_back(payload.type() == any::CAny::int_type ? payload.int_value() : -2);
      }
      return true;
    });
    return lines;
  }

  camp::system_t* system_t_ = nullptr;
  std::shared_ptr<camp::command_menu_t> root_;
  std::vector<data::item_t> saved_bag_;
};

// A page holds ten items, and the organize and close lines are repeated on each. The eleventh
// item, bag index 10, is alone on the second page and reads as 1010.
TEST_F(CampItemListMenuTest, ElevenItemsMakeTwoPagesAndTurningShowsTheSecond) {
  Bag(11);
  auto menu = OpenBagList();
  ASSERT_TRUE(menu);
  EXPECT_EQ(Lines(*menu),
            (std::vector<int64_t>{49, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 41}));
  EXPECT_TRUE(menu->menu()->left_button && menu->menu()->right_button) << "two pages: arrows";
  EXPECT_EQ(menu->filter_input(4, false, false), -1) << "right turns the page";
  // The menu is fetched again from the focus stack after the turn, so the checks look at whatever
  // now has the focus. There are two pages, so one more turn to the right comes back to page 0.
  menu = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->plugin().current_page(), 1);
  EXPECT_EQ(Lines(*menu), (std::vector<int64_t>{49, 1010, 41}));
  EXPECT_EQ(menu->filter_input(4, false, false), -1) << "past the last page: wraps";
  EXPECT_EQ(menu->plugin().current_page(), 0);
}

// On the first page row 0 is the organize line, rows 1 to 10 are items and row 11 is the close
// line. Asking for the last row overrides the wanted one, -1 passes through unchanged, and
// anything beyond row 10 is brought back to it.
TEST_F(CampItemListMenuTest, ResolveRowFindsTheWantedDataOrOrganizeLineElseTheLastDataLine) {
  Bag(11);
  auto menu = OpenBagList();
  ASSERT_TRUE(menu);
  struct Case {
    bool to_last;
    int32_t wanted, row;
  } cases[] = {
      {true, 3, 10},    // the last data line
      {false, -1, -1},  // no row wanted
      {false, 0, 0},    // the organize line
      {false, 5, 5},    // a data line
      {false, 11, 10},  // the close line: the last data line
      {false, 99, 10},  // past the end
  };
  for (const Case& c : cases)
    EXPECT_EQ(menu->plugin().resolve_row(*menu, c.to_last, c.wanted), c.row) << c.to_last << " " << c.wanted;
}

TEST_F(CampItemListMenuTest, TurningToAShorterPageKeepsTheCursorOnItsLastItem) {
  Bag(11);
  auto menu = OpenBagList();
  ASSERT_TRUE(menu);
  // Both the grid's cursor and the pending one are set, so that the two agree on row 7. The second
  // page has rows 0 to 2, and the cursor must land on its one item in row 1, not on the close line
  // below it.
  menu->menu()->grid->SetCursor(0, 7, false);
  menu->menu()->pending_cursor = 7;
  ASSERT_EQ(menu->filter_input(4, false, false), -1);
  ASSERT_TRUE(menu->menu());
  EXPECT_EQ(menu->capture_cursor().row, 1) << "the one item of the second page";
}

// A type of its own, though it adds nothing to its base. The rows that the list makes are never of
// this type, so a cast to it must fail.
class OtherRow : public camp_test::PlainBagRow {
  using PlainBagRow::PlainBagRow;
};

// The handler of a list relies on the kind of row it is given. When that is wrong, the menu has to
// refuse the decision with the sound se003 and stay open, not let the failure escape.
TEST_F(CampItemListMenuTest, RowOfTheWrongKindIsRefusedNotFollowed) {
  Bag(3);
  system_t_ = start(facility(true, false, false));
  root_ = velkor::pre_shared::make<camp::command_menu_t>(system_t_, camp::node_t::path_t{});
  root_->build();
  int decided = 0;
  auto menu = velkor::pre_shared::make<camp::itemlike_menu_t>(
      system_t_, root_->path, camp::make_camp_item_list(*system_t_, 33),
      [&decided](camp::itemlike_menu_t&, const camp::menu_node_t::item_t*, const camp::itemlike_data_t& row,
                 const velkor::inputter::state_t&, bool) {
        ++decided;
        // A dynamic_cast to a reference throws std::bad_cast when the type does not match, so
        // neither result is returned. The counter before it proves that the handler was entered.
        return dynamic_cast<const OtherRow&>(row).index >= 0 ? camp::result_close : camp::result_none;
      });
  menu->build();
  ASSERT_TRUE(menu->menu());
  // Row 0 is the organize line, so the first item stands in row 1.
  const menu2::CMenu2Item* first = menu->menu()->grid->GetItem(menu2::CMenu2::Cell{0, 1});
  ASSERT_NE(first, nullptr);
  const any::CAny* payload = menu->menu()->row_payload(*first);
  ASSERT_NE(payload, nullptr);
  velkor::inputter::state_t state;
  state.fresh = true;
  menu->decide(first, *payload, state, false);
  EXPECT_EQ(decided, 1);
  EXPECT_TRUE(menu->menu()) << "the list stays open";
  EXPECT_EQ(fakes_.shell.effects.back(), "se003");
  menu.reset();
}

// Ten items just fill one page. With nothing to turn to, the filter returns 0 and the key is left
// to the widget.
TEST_F(CampItemListMenuTest, OnePageHasNoArrowsAndLeavesTheKeysToTheWidget) {
  Bag(10);
  auto menu = OpenBagList();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->menu()->left_button || menu->menu()->right_button);
  EXPECT_EQ(menu->filter_input(4, false, false), 0);
}

TEST_F(CampItemListMenuTest, EmptyListShowsOnlyTheEmptyAndCloseLines) {
  Bag(0);
  auto menu = OpenBagList();
  ASSERT_TRUE(menu);
  EXPECT_EQ(Lines(*menu), (std::vector<int64_t>{127, 41}));
  std::weak_ptr<camp::itemlike_menu_t> weak = menu;
  const menu2::CMenu2Item* empty = menu->menu()->grid->GetItem(menu2::CMenu2::Cell{0, 0});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->colour, 0xffa0a0a0u);
  velkor::inputter::state_t state;
  state.fresh = true;
  menu->decide(empty, any::CAny(127), state, false);
  // The test's own pointer has to go first. If the weak pointer is then expired, nothing else
  // holds the list, so it has really been closed and not merely hidden.
  menu.reset();
  EXPECT_TRUE(weak.expired()) << "deciding the empty line closes the list";
}

// One value of the organize setting with what it should lead to: whether the organize line is
// there, and whether the bag is already sorted when the list opens.
struct OrganizeSettingCase {
  int setting;
  bool line;
  bool sorted;
};

class CampItemListSortSettingTest : public CampItemListMenuTest,
                                    public ::testing::WithParamInterface<OrganizeSettingCase> {};

TEST_P(CampItemListSortSettingTest, OrganizeSettingDecidesTheOrganizeLine) {
  const OrganizeSettingCase c = GetParam();
  camp::set_facility_links({nullptr, nullptr, [c] { return c.setting; }});
  Bag(0);
  // The single item goes in second, between two stacks of 3. It ends up last only if the bag was
  // sorted, which is what the second check looks for.
  for (int32_t id : {0x06000003, 0x06000001, 0x06000002}) Add(id, id == 0x06000001 ? 1 : 3);
  auto menu = OpenBagList();
  ASSERT_TRUE(menu);
  const std::vector<int64_t> lines = Lines(*menu);
  EXPECT_EQ(!lines.empty() && lines.front() == 49, c.line);
  EXPECT_EQ(data::bag().records().back().id == 0x06000001, c.sorted) << "the single stack last once sorted";
}

// Setting 0 gives neither line nor sorting, 1 and 2 offer the line and leave the bag alone, and 3
// sorts on opening and needs no line.
INSTANTIATE_TEST_SUITE_P(Settings, CampItemListSortSettingTest,
                         ::testing::Values(OrganizeSettingCase{0, false, false}, OrganizeSettingCase{1, true, false},
                                           OrganizeSettingCase{2, true, false}, OrganizeSettingCase{3, false, true}));

TEST_F(CampItemListMenuTest, DecidingOrganizeSortsTheBagAndKeepsTheList) {
  Bag(0);
  for (int32_t count : {1, 4, 2}) Add(0x06000001 + count, count);
  auto menu = OpenBagList();
  ASSERT_TRUE(menu);
  velkor::inputter::state_t state;
  state.fresh = true;
  menu->decide(menu->menu()->grid->GetItem(menu2::CMenu2::Cell{0, 0}), any::CAny(49), state, false);
  std::vector<int32_t> counts;
  for (const data::item_t& item : data::bag().records()) counts.push_back(item.stack_count);
  EXPECT_EQ(counts, (std::vector<int32_t>{4, 2, 1}));
  ASSERT_TRUE(menu->menu());
  EXPECT_EQ(Lines(*menu), (std::vector<int64_t>{49, 1000, 1001, 1002, 41}));
}

}  // namespace
