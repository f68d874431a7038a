// The identification sweep: which items it offers to the filter, what an accepted item becomes,
// the floor items' callback and footers, and the enemies' carried items.
#include "battle/logic/belongings/identification_sweep.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/views/display_suborders.h"
#include "battle/logic/actions/action_order.h"
#include "data/items/item_list.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/order_kinds.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;
using velkor::data::item_t;

constexpr std::int32_t kEnemyRace = 0x21000200;
// Two kinds that differ in the last value of their records, 0x00 and 0x01. An unflagged item of
// the first kind awaits identification, while one of the second counts as known.
constexpr std::int32_t kUnknownKind = 0x23000071;
constexpr std::int32_t kKnownKind = 0x23000072;
constexpr std::uint32_t kUnidentified = item_t::kUnidentified;
constexpr std::uint32_t kIdentified = item_t::kIdentified;

// Lays items on the floor or hands them to an enemy, runs the sweep with a filter that keeps a
// note of its questions, then compares three things: which ids were offered, which items were
// passed to the callback and which flags each item ended up with.
class IdentificationSweepTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {battle_test::UnitInfo(kEnemyRace),
                                              game_tables::Item(kUnknownKind, 6, 0x00),
                                              game_tables::Item(kKnownKind, 6, 0x01)});
    system_ = &Start();
  }
  // Id 0 stands for a record without an item and gets a null info pointer, so it can be laid and
  // swept like the others.
  static item_t Item(std::int32_t id, std::uint32_t flags) {
    item_t item;
    item.id = id;
    item.info = id != 0 ? velkor::info::find_unitinf(id) : nullptr;
    item.flags = flags;
    item.stack_count = 1;
    return item;
  }
  // The floor object is always built on the unknown kind's record, whatever item it holds, so even
  // an empty item can lie there. The serial comes from the system's own counter, which lets the
  // tests tell items of the same kind apart.
  std::shared_ptr<unit::litem_t> Lay(const item_t& item, grid_point_t cell) {
    unit::litem_args_t args;
    args.owner = system_;
    args.serial = unit::take_serial(*system_->next_serial);
    args.info = velkor::info::find_unitinf(kUnknownKind);
    args.cell = cell;
    args.item = item;
    auto lying = std::make_shared<unit::litem_t>(args);
    lying->point = cell;
    system_->lowers.add(std::shared_ptr<unit::lower_t>(lying));
    return lying;
  }
  // The filter answers by id and notes each id it was asked with.
  logic::item_id_filter_t Filter(std::vector<std::int32_t>& asked, std::int32_t refused = -1) {
    // The returned filter holds asked by reference, so the vector must outlive it, while refused
    // is copied. The default of -1 matches no id used here, so such a filter accepts everything.
    return [&asked, refused](std::int32_t id) {
      asked.push_back(id);
      return id != refused;
    };
  }

  // Points at the system returned by Start(); the fixture doesn't own it.
  system_t* system_ = nullptr;
};

// The cases fix an order of precedence. Id 0 awaits whatever its flags; otherwise the identified
// bit settles it, even beside the unidentified bit. Next, the unidentified bit makes even a known
// kind wait. With neither bit set the kind decides, and an item without a record waits.
TEST_F(IdentificationSweepTest, AnItemAwaitsIdentificationUntilMarkedOrKnownByItsKind) {
  struct {
    std::int32_t id;
    std::uint32_t flags;
    bool awaits;
  } cases[] = {
      {0, 0, true},
      {0, kIdentified, true},
      {kUnknownKind, kUnidentified, true},
      {kKnownKind, kUnidentified, true},
      {kUnknownKind, kIdentified, false},
      {kUnknownKind, kIdentified | kUnidentified, false},
      {kUnknownKind, 0, true},
      {kKnownKind, 0, false},
      {0x23000999, 0, true},
  };
  for (const auto& c : cases) {
    item_t item = Item(c.id, c.flags);
    // No row is written for this id, so the pointer is set to null explicitly to cover the case of
    // a missing record.
    if (c.id == 0x23000999) item.info = nullptr;
    EXPECT_EQ(logic::awaits_identification(item), c.awaits) << std::hex << c.id << " " << c.flags;
  }
}

// Of five floor items three are offered: the unknown kind, the marked known kind and the empty
// record. The filter refuses the second, so the callback gets the first and the last, in the order
// they were laid.
TEST_F(IdentificationSweepTest, AcceptedFloorItemsAreIdentifiedAndHandedToTheCallbackInListOrder) {
  auto unknown = Lay(Item(kUnknownKind, kUnidentified), {1, 0});
  auto refused = Lay(Item(kKnownKind, kUnidentified), {2, 0});
  auto identified = Lay(Item(kUnknownKind, kIdentified), {3, 0});
  auto known = Lay(Item(kKnownKind, 0), {4, 0});
  auto empty = Lay(Item(0, kUnidentified), {5, 0});
  std::vector<std::int32_t> asked;
  std::vector<std::int32_t> called;
  logic::run_identification_sweep(*system_, Filter(asked, kKnownKind),
                                  [&called](unit::litem_t& lying, item_t& item) {
                                    // The callback must receive the item inside the floor object,
                                    // not a copy, so that changes made through it last.
                                    EXPECT_EQ(&item, &lying.item);
                                    called.push_back(lying.serial);
                                  });
  EXPECT_EQ(asked, (std::vector<std::int32_t>{kUnknownKind, kKnownKind, 0}))
      << "identified items and kinds known without identification are never offered";
  EXPECT_EQ(called, (std::vector<std::int32_t>{unknown->serial, empty->serial}));
  // The comparison is exact: identifying has to set one bit and also clear the unidentified one.
  EXPECT_EQ(unknown->item.flags, kIdentified);
  EXPECT_EQ(refused->item.flags, kUnidentified);
  EXPECT_EQ(empty->item.flags, kUnidentified) << "an accepted record without an item keeps its flags";
  EXPECT_EQ(known->item.flags, 0u);
  EXPECT_EQ(identified->item.flags, kIdentified);

  asked.clear();
  called.clear();
  // The second run accepts everything. The refused item and the empty record still await and are
  // offered, while the item identified in the first run has dropped out.
  logic::run_identification_sweep(*system_, Filter(asked), [&called](unit::litem_t& lying, item_t&) {
    called.push_back(lying.serial);
  });
  EXPECT_EQ(asked, (std::vector<std::int32_t>{kKnownKind, 0})) << "an identified item is not offered again";
}

// An enemy's carried items go through the same filter, but the callback takes a floor object, and
// a carried item has none to hand over.
TEST_F(IdentificationSweepTest, OnlyEnemiesCarriedItemsAreSweptAndGetNoCallback) {
  auto enemy = rules_test::AddEnemy(*system_, kEnemyRace, {1, 1});
  enemy->carry(Item(kUnknownKind, kUnidentified));
  enemy->carry(Item(kKnownKind, kUnidentified));
  auto companion = rules_test::AddValet(*system_, kEnemyRace, {2, 1});
  auto& bag = velkor::data::bag();
  // The bag is shared by the whole process, so its records are copied here and put back at the
  // end. The checks in between are EXPECTs, so a failing one doesn't skip the restore.
  const std::vector<item_t> saved = bag.records();
  bag.modify() = {Item(kUnknownKind, kUnidentified)};

  std::vector<std::int32_t> asked;
  int called = 0;
  logic::run_identification_sweep(*system_, Filter(asked, kKnownKind),
                                  [&called](unit::litem_t&, item_t&) { ++called; });
  EXPECT_EQ(asked, (std::vector<std::int32_t>{kKnownKind, kUnknownKind})) << "the last carried first";
  EXPECT_EQ(called, 0);
  std::vector<std::uint32_t> flags;
  // Returning false lets the walk go on to the next item. It also starts with the last one
  // carried, so the refused known kind comes first as unidentified and the accepted unknown kind
  // second as identified.
  enemy->any_carried([&flags](const item_t& item) {
    flags.push_back(item.flags);
    return false;
  });
  EXPECT_EQ(flags, (std::vector<std::uint32_t>{kUnidentified, kIdentified}));
  EXPECT_EQ(bag.records().front().flags, kUnidentified) << "the player's bag is not swept";
  bag.modify() = saved;
  EXPECT_NE(companion, nullptr);
}

// One form fills a bare suborder list, the other the log of an action. Both run a real sweep, so
// the first call changes what the second one finds.
TEST_F(IdentificationSweepTest, TheFooterFormsAppendOneFooterPerAcceptedFloorItem) {
  auto unknown = Lay(Item(kUnknownKind, kUnidentified), {1, 0});
  Lay(Item(kUnknownKind, kIdentified), {2, 0});
  auto empty = Lay(Item(0, 0), {3, 0});
  std::vector<std::int32_t> asked;

  act::suborders_t suborders;
  logic::append_identification_footers(*system_, Filter(asked), suborders);
  // The item already identified gets no footer, which leaves the unknown item and the empty
  // record.
  ASSERT_EQ(suborders.size(), 2u);
  EXPECT_EQ(suborders[0]->kind(), "footer_so");
  EXPECT_EQ(suborders[0]->serials(), std::vector<std::int32_t>{unknown->serial});
  EXPECT_EQ(suborders[1]->serials(), std::vector<std::int32_t>{empty->serial});
  // The cast relies on the kind check above for the first suborder.
  EXPECT_NE(static_cast<act::footer_so&>(*suborders[0]).text, nullptr);

  act::action_t action;
  logic::append_item_use_footer(*system_, Filter(asked), action);
  EXPECT_EQ(rules_test::Kinds(action), std::vector<std::string>{"footer_so"})
      << "the floor item with an item is identified now; the empty record is offered again";
  EXPECT_EQ(action.log_suborders[0]->serials(), std::vector<std::int32_t>{empty->serial});
}

}  // namespace
