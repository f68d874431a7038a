// The shop's sales and purchase lists and their quantity menus: the counts offered for the money,
// the bag's room and the money cap, buying until the bag is full, selling across stacks, and the
// rows of the sales list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/shop.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/belongings_menu.h"
#include "camp/menu/trade_menu.h"
#include "camp/panel/money_viewer.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/sections/game_variables.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/camp_menus_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
using camp_test::CampTest;

// Each test sets the money and the bag, starts a shop as the running camp process and opens a menu
// over it. For the quantity tests the menu is built directly from an item and a unit price, then
// either its row labels are read or decide is called with a count as payload. The names follow the
// shop's side: sell_menu_t carries the player's purchases, with a negative price, and buy_menu_t
// the player's sales, with a positive one. Money, bag and camp process are globals, so SetUp and
// TearDown save and restore them, and a test that opens several shops must call EndCamp between
// them.
constexpr int32_t kMoneyVariable = 3;

// The price given here belongs to the item record. The quantity menus are handed their own unit
// price, so changing this one does not change the sums those tests expect.
velkor::info::unitinf_t Kind(int32_t id, int32_t kind, int32_t stack_limit, int32_t price_tens) {
  return camp_test::ItemKind(id, kind, stack_limit, price_tens);
}

class CampTradeMenuTest : public CampTest {
 protected:
  // The globals are saved after the base SetUp and before a test writes to them.
  void SetUp() override {
    CampTest::SetUp();
    saved_bag_ = data::bag().records();
    saved_limit_ = data::bag().limit();
    saved_money_ = data::get_signed(kMoneyVariable);
    // Each text names its own id, so a label such as "text112" tells which message the menu chose.
    // Texts 115 and 116 take a number instead, which lets a label show the count it offers.
    for (int32_t id : {41, 109, 110, 112, 113, 165}) get_bt_text_group(0)[id] = "text" + std::to_string(id);
    get_bt_text_group(0)[115] = "buy %d";
    get_bt_text_group(0)[116] = "sell %d";
  }
  // The camp ends first, while the test's texts and bag are still in place, and the base fixture
  // is torn down last.
  void TearDown() override {
    EndCamp();
    reset_bt_text();
    data::bag().modify() = saved_bag_;
    data::bag().set_limit(saved_limit_);
    data::set_ivalue(kMoneyVariable, saved_money_);
    CampTest::TearDown();
  }

  // A mode-0 shop over the goods, with its money panel, and a plain menu to open lists from.
  camp::shop_t& OpenShop(std::vector<const velkor::info::unitinf_t*> goods = {}, uint32_t expansion_limit = 0) {
    auto shop = std::make_shared<camp::shop_t>(0, std::vector<int32_t>{});
    shop->goods.records = std::move(goods);
    shop->goods.custom_count = expansion_limit;
    // The reference is taken before the pointer is moved away. It relies on the running camp to
    // keep the shop alive, so a test may read it until EndCamp.
    camp::shop_t& made = *shop;
    EXPECT_EQ(camp::start_camp_process(std::move(shop), io_), 1);
    system_ = camp::running_camp_system();
    // The root menu supplies the path under which Quantities builds its menus, and it is the menu
    // the sales list is opened from.
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(system_, camp::node_t::path_t{}, 1);
    root_->build();
    return made;
  }
  // Ends the camp, so that the next case opens its own.
  void EndCamp() {
    // The root menu was built over the system, so it goes before the process is released. system_
    // still holds the old address afterwards and must not be used until OpenShop sets it again.
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
  }
  // The limit counts records, not pieces: a limit of 2 with one stack in the bag leaves one free
  // slot.
  static void Bag(int32_t limit, const std::vector<data::item_t>& records) {
    data::bag().set_limit(limit);
    data::bag().modify() = records;
  }
  // Kind 7 is equipment and gets a stack count of 0 whatever count is passed, so Piece(sword, 1)
  // is one record with count 0.
  static data::item_t Piece(const velkor::info::unitinf_t& kind, int32_t count) {
    return camp_test::PieceOf(kind, kind.kind == 7 ? 0 : count);
  }
  // Needs OpenShop first, for system_ and root_. The rows are made by build, so money and bag must
  // hold their values before this call.
  template <class Menu, class Row>
  std::shared_ptr<Menu> Quantities(const Row& row) {
    auto menu = velkor::pre_shared::make<Menu>(system_, root_->path, row, camp::menu_point_t{});
    menu->build();
    return menu;
  }
  static std::vector<std::string> Labels(camp::menu_node_t& menu) { return camp_test::RowLabels(menu); }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }

  std::shared_ptr<camp::camp_io_t> io_ = std::make_shared<camp::camp_io_t>();
  // Not owned: it points at the system of the running camp.
  camp::system_t* system_ = nullptr;
  std::shared_ptr<camp_test::TestMenu> root_;
  std::vector<data::item_t> saved_bag_;
  int32_t saved_limit_ = 0;
  int32_t saved_money_ = 0;
};

TEST_F(CampTradeMenuTest, PurchaseCountsFollowTheMoneyAndTheRoom) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10, 5, 10);
  struct case_t {
    const char* what;
    int32_t money;
    int32_t price;
    int32_t limit;
    std::vector<data::item_t> bag;
    std::vector<std::string> labels;
  };
  // Affordable count and room both limit the offer, and the smaller wins. 250 / 100 gives 2. With
  // 10000 money 100 would be affordable, but one free slot of 5 and a stack of 3 missing 2 leave
  // room for 7. A full bag or 99 money gives a lone message without the closing text41 row, and a
  // price of 0 offers a single piece.
  const std::vector<case_t> cases = {
      {"250 money at 100", 250, -100, 10, {}, {"buy 2", "buy 1", "text41"}},
      {"room: one free slot and a stack missing two", 10000, -100, 2, {Piece(potion, 3)},
       {"buy 7", "buy 6", "buy 5", "buy 4", "buy 3", "buy 2", "buy 1", "text41"}},
      {"bag full", 10000, -100, 1, {Piece(potion, 5)}, {"text112"}},
      {"too poor", 99, -100, 10, {}, {"text110"}},
      {"free: one", 0, 0, 10, {}, {"buy 1", "text41"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    data::set_ivalue(kMoneyVariable, c.money);
    Bag(c.limit, c.bag);
    OpenShop();
    auto menu = Quantities<camp::sell_menu_t>(camp::sell_menu_t::data_t(system_, Piece(potion, 1), c.price));
    ASSERT_NE(menu->menu(), nullptr);
    EXPECT_EQ(Labels(*menu), c.labels);
    // The flag is expected to be set when counts are offered and clear when the menu holds just a
    // refusal.
    EXPECT_EQ(camp::quantity_list_flag(), c.labels.back() == "text41");
    // The menu refers to the system, so it is dropped before the camp ends.
    menu.reset();
    EndCamp();
  }
}

TEST_F(CampTradeMenuTest, APurchaseThatRunsOutOfRoomKeepsWhatWasBought) {
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7, 0, 10);
  data::set_ivalue(kMoneyVariable, 1000);
  Bag(3, {});
  camp::shop_t& shop = OpenShop();
  auto menu = Quantities<camp::sell_menu_t>(camp::sell_menu_t::data_t(system_, Piece(sword, 1), -100));
  fakes_.shell.effects.clear();
  // The payload is the count itself and no row is passed, so five can be asked for although the
  // bag has three slots. Three swords are bought: 1000 - 3 x 100 = 700.
  menu->decide(nullptr, any::CAny(int64_t{5}), Fresh(), false);
  EXPECT_EQ(data::bag().records().size(), 3u);
  EXPECT_EQ(data::get_signed(kMoneyVariable), 700) << "paid for three";
  // One sound for the whole purchase, not one for each sword. The list was cleared just before
  // decide, so earlier sounds cannot blur this.
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se087"}));
  EXPECT_TRUE(shop.sold);
  EXPECT_EQ(menu->menu(), nullptr);
}

TEST_F(CampTradeMenuTest, SellingFiveTakesAStackAndPartOfTheNext) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10, 5, 10);
  const velkor::info::unitinf_t other = Kind(0x0A000002, 10, 5, 10);
  data::set_ivalue(kMoneyVariable, 0);
  Bag(10, {Piece(potion, 3), Piece(other, 1), Piece(potion, 3)});
  camp::shop_t& shop = OpenShop();
  // The item handed over has a count of 3, yet the first row offers 6, because the count is summed
  // over both potion stacks in the bag.
  auto menu = Quantities<camp::buy_menu_t>(camp::buy_menu_t::data_t(system_, Piece(potion, 3), 40, 0));
  EXPECT_EQ(Labels(*menu).front(), "sell 6");
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int64_t{5}), Fresh(), false);
  // The first stack gives 3 and is removed, the second gives 2 and keeps 1. The other item lies
  // between them and must be passed over, which leaves it first in the bag. The money is 5 x 40 =
  // 200.
  ASSERT_EQ(data::bag().records().size(), 2u);
  EXPECT_EQ(data::bag().records()[0].id, other.id);
  EXPECT_EQ(data::bag().records()[1].stack_count, 1);
  EXPECT_EQ(data::get_signed(kMoneyVariable), 200);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se087"}));
  EXPECT_TRUE(shop.bought);
}

// Money one price below the cap: the sale goes through and leaves the money at the cap exactly.
TEST_F(CampTradeMenuTest, ASaleThatReachesTheCapExactlyIsMade) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10, 5, 10);
  // Read from the configuration so that the test follows the cap in force. At 99999999 the money
  // starts at 99999959, and one sale at 40 lands on the cap.
  const int32_t cap = get_config_int(9, 99999999);
  data::set_ivalue(kMoneyVariable, cap - 40);
  Bag(10, {Piece(potion, 1)});
  OpenShop();
  auto menu = Quantities<camp::buy_menu_t>(camp::buy_menu_t::data_t(system_, Piece(potion, 1), 40, 0));
  EXPECT_EQ(Labels(*menu).front(), "sell 1");
  fakes_.shell.effects.clear();
  menu->decide(nullptr, any::CAny(int64_t{1}), Fresh(), false);
  EXPECT_EQ(data::get_signed(kMoneyVariable), cap);
  EXPECT_TRUE(data::bag().records().empty());
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se087"}));
}

// Money above the cap (a script may set any amount): a purchase takes the price and nothing more.
TEST_F(CampTradeMenuTest, APurchaseWithMoneyAboveTheCapTakesOnlyThePrice) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10, 5, 10);
  // The largest 32-bit signed value. Limiting the result to the cap would make the money fall far
  // below 2147483647 - 100 = 2147483547, and the check would fail.
  data::set_ivalue(kMoneyVariable, 2147483647);
  Bag(10, {});
  OpenShop();
  auto menu = Quantities<camp::sell_menu_t>(camp::sell_menu_t::data_t(system_, Piece(potion, 1), -100));
  menu->decide(nullptr, any::CAny(int64_t{1}), Fresh(), false);
  EXPECT_EQ(data::bag().records().size(), 1u);
  EXPECT_EQ(data::get_signed(kMoneyVariable), 2147483547);
}

TEST_F(CampTradeMenuTest, SaleRefusalsAndTheSingleEquipmentRow) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10, 5, 10);
  const velkor::info::unitinf_t sword = Kind(0x07000001, 7, 0, 10);
  const int32_t cap = get_config_int(9, 99999999);
  struct case_t {
    const char* what;
    int32_t money;
    // The item the menu is opened for is kept apart from the bag, so a case can offer something
    // the bag no longer holds.
    data::item_t item;
    std::vector<data::item_t> bag;
    std::vector<std::string> labels;
  };
  // At cap - 39 a sale at 40 would end one above the cap, so even one piece is refused. With an
  // empty bag the count of 2 in the item does not matter. A single piece of equipment gets text165
  // in place of a "sell 1" row.
  const std::vector<case_t> cases = {
      {"within one price of the cap", cap - 39, Piece(potion, 2), {Piece(potion, 2)}, {"text109"}},
      {"nothing left", 0, Piece(potion, 2), {}, {"text113"}},
      {"one piece of equipment", 0, Piece(sword, 1), {Piece(sword, 1)}, {"text165", "text41"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    data::set_ivalue(kMoneyVariable, c.money);
    Bag(10, c.bag);
    OpenShop();
    auto menu = Quantities<camp::buy_menu_t>(camp::buy_menu_t::data_t(system_, c.item, 40, 0));
    EXPECT_EQ(Labels(*menu), c.labels);
    menu.reset();
    EndCamp();
  }
}

TEST_F(CampTradeMenuTest, TheSalesListOffersTheStockAndGreysFreeGoods) {
  const velkor::info::unitinf_t potion = Kind(0x0A000001, 10, 5, 10);
  const velkor::info::unitinf_t gift = Kind(0x0A000003, 10, 5, 0);
  velkor::info::unitinf_t expansion = Kind(0x0B000001, 11, 1, 0);
  expansion.value_switch = 7;
  Bag(10, {});
  {
    // The shop holds pointers to these local records, so the camp is ended inside the test, before
    // they go out of scope.
    OpenShop({&potion, &gift, &expansion}, 5);
    auto list_plugin = std::make_unique<camp::sell_menu_t::plugin_t>(system_, 0);
    ASSERT_TRUE(camp::open_item_list(*root_, std::move(list_plugin), Fresh()));
    auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(list, nullptr);
    std::vector<std::pair<int32_t, bool>> rows;
    // Rows without an item payload, such as a closing row, are skipped. Returning true continues
    // the walk to the last row.
    list->menu()->for_each_row([&rows](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
      if (const auto* row = camp::boxed<camp::row_payload_t>(payload)) rows.emplace_back(
          static_cast<const camp::item_data_t&>(*row->first).item().id, row->second);
      return true;
    });
    // The expansion is priced from a table the test has not: free, so greyed.
    const std::vector<std::pair<int32_t, bool>> expected = {{potion.id, true}, {gift.id, false}, {expansion.id, false}};
    EXPECT_EQ(rows, expected);
    list.reset();
    EndCamp();
  }
}

}  // namespace
