// The facilities: their command lists, the results they leave for the scenario and the goods a
// shop reads from its list of numbers.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "camp/camp_io.h"
#include "camp/facility/barn.h"
#include "camp/facility/camp_facility.h"
#include "camp/facility/facility_links.h"
#include "camp/facility/refinery.h"
#include "camp/facility/shop.h"
#include "camp/facility/stores.h"
#include "lua/script_variables.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace camp = velkor::camp;
namespace info = velkor::info;
using game_tables::Item;

// One command as a facility reports it. The defaulted comparison lets a test check ids, states,
// colours and order in a single EXPECT_EQ.
struct Command {
  int32_t id;
  bool enabled;
  uint32_t colour;
  bool operator==(const Command&) const = default;
};

// GoogleTest prints a failed comparison through this operator. The stream is put back to decimal
// after the colour, or the id of the next command would come out in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Command& c) {
  return out << "{" << c.id << (c.enabled ? " on " : " off ") << std::hex << c.colour << std::dec << "}";
}

// White, yellow and grey with full alpha in the top byte. Grey is not the same as disabled: a
// command can be off and still white, as 38 is in a camp that may not load.
constexpr uint32_t W = 0xffffffffu;
constexpr uint32_t Y = 0xffffff00u;
constexpr uint32_t G = 0xff808080u;

// Collects the commands in the order in which the facility reports them. For a battle camp the
// call also renews the lower source, so some tests call it for that effect alone.
std::vector<Command> Listed(camp::command_facilitator_t& facility, velkor::data::io_t& io) {
  std::vector<Command> listed;
  facility.list_commands(io, false, [&](int32_t id, bool enabled, uint32_t colour) {
    listed.push_back({id, enabled, colour});
  });
  return listed;
}

// A battle's view of the player's cell and its bans.
class BattleIo : public camp::camp_io_t {
 public:
  // The overrides answer from the public fields below, so a test changes the battle by assigning
  // them between two builds of the list.
  bool in_battle() override { return true; }
  // The cell is returned by value, so a camp works on a copy; later changes to the field show only
  // when it asks again.
  tile_t get_player_tile() override { return tile; }
  bool get_battle_global_flag() override { return banned; }
  bool is_menu_allowed() override { return menu_allowed; }

  tile_t tile;
  bool banned = false;
  bool menu_allowed = true;
};

// The facility links and the script variable "Result" outlive a test. Both are reset on the way in
// and on the way out, so that no test starts from what another left.
class CampFacilityTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    EraseScriptVar("Result");
    Allow(false, false);
  }
  void TearDown() override {
    Allow(false, false);
    EraseScriptVar("Result");
    GameTablesTest::TearDown();
  }
  static void Allow(bool save, bool load) {
    // The two flags are captured by value, since the links are called long after this function has
    // returned. The third link is not needed by these tests and stays empty.
    camp::set_facility_links({[save] { return save; }, [load] { return load; }, nullptr});
  }
};

// Apart from the barn and the camps, each list ends with 34 and 41. What stands before them
// depends on the facility and, for a shop, on its mode: modes 1 and 2 offer the same commands,
// while mode 5 adds nothing to the common pair.
TEST_F(CampFacilityTest, CommandListsOutsideBattle) {
  camp::camp_io_t io;
  camp::shop_t shop0(0, {}), shop2(2, {}), shop1(1, {}), shop5(5, {});
  camp::refinery_t refinery;
  camp::storage_t storage;
  camp::delivery_t delivery;
  camp::barn_t barn("bg");
  struct Case {
    camp::command_facilitator_t* facility;
    std::vector<Command> expected;
  };
  for (const Case& c : {
           Case{&shop0, {{43, true, Y}, {44, true, Y}, {34, true, W}, {41, true, W}}},
           Case{&shop1, {{51, true, Y}, {34, true, W}, {41, true, W}}},
           Case{&shop2, {{51, true, Y}, {34, true, W}, {41, true, W}}},
           Case{&shop5, {{34, true, W}, {41, true, W}}},
           Case{&refinery, {{42, true, Y}, {44, true, Y}, {34, true, W}, {41, true, W}}},
           Case{&storage, {{45, true, Y}, {46, true, Y}, {34, true, W}, {41, true, W}}},
           Case{&delivery, {{47, true, Y}, {34, true, W}, {41, true, W}}},
           Case{&barn, {{52, true, Y}, {54, true, Y}, {59, true, Y}, {73, true, W}, {41, true, W}}},
       }) {
    EXPECT_EQ(Listed(*c.facility, io), c.expected);
  }
  EXPECT_EQ(barn.bg_name, "bg");
  EXPECT_TRUE(shop0.shows_balloon());

  camp::camp_t scenario_camp(0);
  EXPECT_FALSE(scenario_camp.shows_balloon());
  // Outside battle, command 39 follows the save link and command 38 the load link. Both stay in
  // the list when they are off, so the other lines keep their places.
  Allow(true, false);
  EXPECT_EQ(Listed(scenario_camp, io),
            (std::vector<Command>{{33, true, W}, {67, true, W}, {39, true, W}, {38, false, W}, {41, true, W}}));
  Allow(false, true);
  EXPECT_EQ(Listed(scenario_camp, io),
            (std::vector<Command>{{33, true, W}, {67, true, W}, {39, false, W}, {38, true, W}, {41, true, W}}));
}

TEST_F(CampFacilityTest, BattleCampRefreshesTheFloorAndGreysWhatIsBanned) {
  // The record has to be in the table before the item is made, because the item is initialised
  // from what find_unitinf returns for the same id.
  Write<info::unitinf_t>("btUnit", {Item(0x06000001, 6, 0x01, 9)});
  BattleIo io;
  camp::camp_t camp(1);
  EXPECT_FALSE(camp.no_battle_hook);
  EXPECT_FALSE(camp.hooks_scenario);

  // On an empty cell command 35 is listed but off, and there is no lower source to open.
  EXPECT_EQ(Listed(camp, io), (std::vector<Command>{{33, true, W}, {35, false, W}, {36, true, W}, {37, true, W},
                                                    {58, true, W}, {67, true, W}, {40, true, W}, {41, true, W}}));
  EXPECT_EQ(camp.lower_source(), nullptr);

  velkor::data::item_t potion;
  potion.init(info::find_unitinf(0x06000001), 2);
  // Four inputs change before the next build, so the list below pins down their joint outcome and
  // not the effect of each one. Commands 37 and 58 turn grey, a greyed 39 stands where 40 was, and
  // 35 is now on.
  io.tile.items = {potion};
  io.banned = true;
  io.menu_allowed = false;
  Allow(true, true);
  EXPECT_EQ(Listed(camp, io), (std::vector<Command>{{33, true, W}, {35, true, W}, {36, true, W}, {37, false, G},
                                                    {58, false, G}, {67, true, W}, {39, false, G}, {41, true, W}}));
  ASSERT_NE(camp.lower_source(), nullptr);
  EXPECT_EQ(camp.lower_source()->items.size(), 1u);

  io.tile.items.clear();
  // The list itself is ignored here. The call is made because building it reads the cell again and
  // drops the source of a cell that has become empty.
  Listed(camp, io);
  EXPECT_EQ(camp.lower_source(), nullptr) << "the list is refreshed at every build";
  io.tile.items = {potion};
  Listed(camp, io);
  // Clearing drops the source without a new build, even though the item still lies on the cell.
  camp.clear_lower_source();
  EXPECT_EQ(camp.lower_source(), nullptr);
}

// A facility writes its result when it is destroyed. Each visit therefore makes the object inside
// a function and lets it go out of scope before the variable is read.
TEST_F(CampFacilityTest, ResultsWrittenWhenTheFacilityGoes) {
  struct Case {
    const char* what;
    std::function<void()> visit;
    int32_t expected;  // -1: nothing written
  };
  // The outer call picks the flags and returns the visit to run later. The inner lambda copies
  // them, as the parameters are gone by then. In the result a sale counts 1 and a purchase 2, so
  // both give 3.
  const auto shop = [](bool bought, bool sold) {
    return [=] {
      camp::shop_t visited(0, {});
      visited.bought = bought;
      visited.sold = sold;
    };
  };
  // The mode matters as much as the result: a camp in mode 1 writes nothing even when its result
  // says that it saved.
  const auto camp_with = [](int32_t mode, int32_t result) {
    return [=] {
      auto visited = std::make_shared<camp::camp_t>(mode);
      visited->result = result;
    };
  };
  for (const Case& c : {
           Case{"shop nothing", shop(false, false), 0},
           Case{"shop sold", shop(false, true), 1},
           Case{"shop bought", shop(true, false), 2},
           Case{"shop both", shop(true, true), 3},
           Case{"refinery idle", [] { camp::refinery_t visited; }, 0},
           Case{"refinery refined", [] { camp::refinery_t visited; visited.refined = true; }, 1},
           Case{"camp back", camp_with(0, camp::camp_t::result_none), 0},
           Case{"camp saved", camp_with(0, camp::camp_t::result_saved), 1},
           Case{"camp loaded", camp_with(0, camp::camp_t::result_loaded), 2},
           Case{"battle camp", camp_with(1, camp::camp_t::result_saved), -1},
           Case{"storage", [] { camp::storage_t visited; }, -1},
           Case{"barn", [] { camp::barn_t visited(""); }, -1},
       }) {
    // Starting from -1, which no facility writes here, separates "wrote 0" from "wrote nothing".
    SetScriptVar("Result", -1);
    c.visit();
    EXPECT_EQ(GetScriptVar("Result"), c.expected) << c.what;
  }
}

// The tables are small enough to follow by hand. Shop group 1 and exchange group 1 share their
// number but not their contents, so the goods show which of the two tables was read.
class CampFacilityGoodsTest : public CampFacilityTest {
 protected:
  static constexpr int32_t kHerb = 0x06000001;
  static constexpr int32_t kBread = 0x06000002;
  static constexpr int32_t kStone = 0x06000003;
  static constexpr int32_t kCustom = 0x080200ff;

  void SetUp() override {
    CampFacilityTest::SetUp();
    // File order, which the goods follow: stone, bread, custom, herb.
    Write<info::unitinf_t>("btUnit", {Item(kStone, 6), Item(kBread, 6), Item(kCustom, 8, 0x01, 20), Item(kHerb, 6)});
    // Group 1 mixes two real items with an empty slot and an id that has no record. Reading it
    // must give the two items and pass over the rest.
    Write<info::shopinf_t>("btShop", {Group(1, {kHerb, 0, kBread, 0x06000077}), Group(2, {kStone, 0, 0, 0})});
    Write<info::exchangeinf_t>("btExchange", {Group<info::exchangeinf_t>(1, {kStone, 0, 0, 0})});
  }
  // The record type is a parameter because the shop and the exchange tables have different types
  // with the same two fields. Other fields stay zero.
  template <class Record = info::shopinf_t>
  static Record Group(int32_t key, std::array<int32_t, 4> ids) {
    Record group{};
    group.id = key;
    for (int i = 0; i < 4; ++i) group.unit_ids[i] = ids[i];
    return group;
  }
  static std::vector<int32_t> Ids(const camp::goods_t& goods) {
    std::vector<int32_t> ids;
    for (const info::unitinf_t* record : goods.records) ids.push_back(record->id);
    return ids;
  }
};

TEST_F(CampFacilityGoodsTest, GroupsIdsAndCustomPieces) {
  struct Case {
    const char* what;
    int32_t mode;
    std::vector<int32_t> entries;
    std::vector<int32_t> ids;
    uint32_t custom_count;
  };
  // An entry is read by its value: a negative one asks for that many custom pieces, a small number
  // names a group and the rest are item ids. For -3, -5 and -2 the largest count, 5, is kept with
  // one custom record. A request for 300 is cut to 20, the stack limit given to that item in
  // SetUp.
  for (const Case& c : {
           Case{"a group and the same item again", 0, {1, kHerb}, {kBread, kHerb}, 0},
           Case{"file order, not list order", 0, {kHerb, 2, kBread}, {kStone, kBread, kHerb}, 0},
           Case{"unknown ids and empty groups skipped", 0, {0x06000099, 7}, {}, 0},
           Case{"exchange table in mode 2", 2, {1}, {kStone}, 0},
           Case{"exchange table in mode 1", 1, {1, kHerb}, {kStone, kHerb}, 0},
           Case{"groups skipped in other modes", 3, {1, kBread}, {kBread}, 0},
           Case{"custom pieces: the largest count, one copy", 0, {-3, kHerb, -5, -2}, {kCustom, kHerb}, 5},
           Case{"custom count cut to the stack limit", 0, {-300}, {kCustom}, 20},
           Case{"no custom pieces outside mode 0", 2, {-3}, {}, 0},
       }) {
    const camp::goods_t goods = camp::read_goods(c.mode, c.entries);
    EXPECT_EQ(Ids(goods), c.ids) << c.what;
    EXPECT_EQ(goods.custom_count, c.custom_count) << c.what;
    // The record and the count go together: there is a custom record exactly when the count is not
    // 0.
    EXPECT_EQ(goods.custom_record != nullptr, c.custom_count != 0) << c.what;
    if (goods.custom_record) {
      // The shop owns this record, so a change made to it does not reach the table that the rest
      // of the game reads.
      EXPECT_NE(goods.custom_record.get(), info::find_unitinf(kCustom)) << "a private copy";
    }
  }
}

TEST_F(CampFacilityGoodsTest, LongListsAreCutAndShopsKeepTheirGoods) {
  // The unknown ids fill positions 0 to 1,023 and give no goods themselves, so an empty result can
  // only mean that the herb at position 1,024 was left unread.
  std::vector<int32_t> entries(1024, 0x06000099);
  entries.push_back(kHerb);
  EXPECT_TRUE(camp::read_goods(0, entries).records.empty()) << "entries past 1,024 are not read";

  // Group 1 gives the herb and the bread, and -4 asks for four custom pieces. The goods still come
  // out in file order, with the custom piece between the two.
  camp::shop_t shop(0, {1, -4});
  EXPECT_EQ(Ids(shop.goods), (std::vector<int32_t>{kBread, kCustom, kHerb}));
  EXPECT_EQ(shop.goods.custom_count, 4u);
  EXPECT_EQ(shop.money_source, 0);
  camp::shop_t exchange(2, {});
  EXPECT_EQ(exchange.money_source, 2);
}

}  // namespace
