// The bag and floor-item operations of the battle's game-data interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/io/battle_io.h"
#include "data/sections/game_variables.h"
#include "tests/battle/io/battle_io_fixture.h"

namespace battle_item_operations_test {

using velkor::battle::io_t;
using velkor::data::item_t;

constexpr std::int32_t kRace = 0x21000001;
constexpr std::int32_t kHerb = 0x23000001;   // kind 6, throwable
constexpr std::int32_t kSword = 0x23000002;  // kind 7, cursed
constexpr std::int32_t kLens = 0x23000003;   // kind 10, identifies (use type 1)
constexpr std::uint32_t kThrowable = 0x80;
constexpr std::uint32_t kCursedKind = 0x04;

velkor::info::skillinf_t Skill(std::int32_t id) {
  auto record = game_tables::Zeroed<velkor::info::skillinf_t>();
  record.id = id;
  return record;
}

class ItemOperationsTest : public battle_test::BattleIoFixture {
 protected:
  // The tables are written in the constructor, so they exist before SetUp starts the battle that
  // reads them.
  ItemOperationsTest() {
    auto herb = game_tables::Item(kHerb, 6, 0x01 | kThrowable, 99);
    auto sword = game_tables::Item(kSword, 7, 0x01 | kCursedKind, 1);
    auto lens = game_tables::Item(kLens, 10, 0x00, 99);
    lens.value_switch = 1;
    auto race = game_tables::Race(kRace, 1);
    Write<velkor::info::unitinf_t>("btUnit", {race, herb, sword, lens});
    // The lens has a skill record under its own item id, beside the action skills; 0x10000020 is
    // the one recorded for a throw in mode 0.
    Write<velkor::info::skillinf_t>("btSkill",
                                    {Skill(0x10000020), Skill(0x10000034), Skill(0x10000030), Skill(kLens)});
  }
  void SetUp() override {
    BattleIoFixture::SetUp();
    // Variable 0 gets the same race id as the unit that AddRealPlayer makes, and the equipping
    // test expects that id as the wearer.
    velkor::data::set_ivalue(0, kRace);
    // Each message has its own wording, so a logged line tells which text number was used.
    WriteTexts({{2,
                 {{8, {"Put down."}},
                  {97, {"Identified."}},
                  {121, {"Equipped."}},
                  {122, {"Took off."}},
                  {126, {"Cursed!"}},
                  {130, {"Swapped."}},
                  {256, {"All known."}}}}});
    // The player stands on cell 2, 1, so whatever a test lays there is underfoot.
    player_ = AddRealPlayer({2, 1});
  }
  void Bag(const std::vector<item_t>& items) {
    velkor::data::bag().clear();
    for (const item_t& item : items) velkor::data::bag().modify().push_back(item);
  }
  std::vector<std::string> Logged() {
    // Pending orders have to be played first, or their log lines would be missing. Sounds and
    // effects are then filtered out by the prefix.
    Drain();
    std::vector<std::string> lines;
    for (const std::string& entry : Played())
      if (entry.rfind("log", 0) == 0) lines.push_back(entry);
    return lines;
  }

  std::shared_ptr<velkor::battle::unit::player_unit_t> player_;
};

TEST_F(ItemOperationsTest, ThrowingOnePieceLeavesTheRestOfTheStack) {
  Bag({MakeItem(kHerb, 5)});
  const auto io = Io();
  EXPECT_TRUE(io->can_throw_item(0, false));
  // From a stack of 5, one piece lands on the floor and 4 stay in the bag, at the cost of one
  // turn.
  EXPECT_EQ(io->throw_item(0, nullptr, 0), io_t::scheduled);
  ASSERT_EQ(velkor::data::bag().records().size(), 1u);
  EXPECT_EQ(velkor::data::bag().records()[0].stack_count, 4);
  const auto floor = FloorItems();
  ASSERT_EQ(floor.size(), 1u);
  EXPECT_EQ(floor[0].stack_count, 1);
  EXPECT_EQ(turns_, 1);
  EXPECT_EQ(used_skills_, (std::vector<std::int32_t>{0x10000020}));

  EXPECT_EQ(io->throw_item(0, nullptr, 7), io_t::refused) << "a mode without an action skill";
  EXPECT_EQ(io->throw_item(3, nullptr, 0), io_t::refused) << "outside the bag";
}

TEST_F(ItemOperationsTest, ThrowingFromAFloorStackSplitsOffOnePiece) {
  const auto laid = Lay(MakeItem(kHerb, 3), {2, 1});
  ASSERT_TRUE(laid);
  const auto io = Io();
  EXPECT_TRUE(io->can_throw_floor_item(laid->item));
  // Asking whether the throw is possible must not split the stack yet.
  EXPECT_EQ(FloorItems().size(), 1u);
  // The call gets a newly made item equal to the one lying there, not the laid object itself, so
  // the operation has to find the stack by its contents. Of the 3 pieces, 1 is thrown and 2
  // remain.
  EXPECT_EQ(io->throw_floor_item(MakeItem(kHerb, 3), 0, nullptr, 0), io_t::scheduled);
  std::vector<std::int32_t> counts;
  for (const item_t& item : FloorItems()) counts.push_back(item.stack_count);
  // Sorting frees the comparison from the order in which the floor returns its objects.
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ItemOperationsTest, PuttingDownMovesTheWholeStackWithoutATurn) {
  Bag({MakeItem(kHerb, 3)});
  const auto io = Io();
  EXPECT_TRUE(io->can_put_item_down(0));
  // Starting from true makes the false below proof that the call wrote the flag.
  bool out = true;
  EXPECT_EQ(io->put_item_down(0, &out), io_t::done);
  EXPECT_FALSE(out);
  EXPECT_TRUE(velkor::data::bag().records().empty());
  const auto floor = FloorItems();
  ASSERT_EQ(floor.size(), 1u);
  EXPECT_EQ(floor[0].stack_count, 3);
  EXPECT_EQ(turns_, 0);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"log:Put down."}));
  EXPECT_EQ(io->put_item_down(0, &out), io_t::refused) << "outside the bag";
}

TEST_F(ItemOperationsTest, EquippingACursedItemSpendsATurnAndShowsTheCurse) {
  Bag({MakeItem(kSword)});
  const auto io = Io();
  EXPECT_EQ(io->equip_item(0, nullptr), io_t::scheduled);
  // An equipped item stays in the bag and is marked with its wearer's race id.
  EXPECT_EQ(velkor::data::bag().records()[0].wearer, kRace);
  EXPECT_EQ(turns_, 1) << "the turn is spent as a wait";
  const auto played = Played();
  EXPECT_NE(std::find(played.begin(), played.end(), "effect:34"), played.end());
  EXPECT_EQ(Logged(), (std::vector<std::string>{"log:Equipped.", "log:Cursed!"}));

  // The sword comes off even though its curse has just been shown, and the turn count stays at 1.
  EXPECT_EQ(io->unequip_item(0), io_t::done) << "unequipping spends no turn";
  EXPECT_EQ(turns_, 1);
}

// The player's race carries passive 107, which wards off a curse revealed by equipping.
class WardedItemOperationsTest : public ItemOperationsTest {
 protected:
  // The base constructor has already written units and skills; this adds the passive table, still
  // ahead of SetUp.
  WardedItemOperationsTest() {
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kRace, 107)});
  }
};

TEST_F(WardedItemOperationsTest, PassiveOneHundredSevenResistsTheCurse) {
  Bag({MakeItem(kSword)});
  const auto io = Io();
  // Confirms that the passive is in force, so the missing curse line below can be put down to it.
  ASSERT_TRUE(io->player_has_condition_107());
  EXPECT_EQ(io->equip_item(0, nullptr), io_t::scheduled);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"log:Equipped."}));
  EXPECT_EQ(velkor::data::bag().records()[0].flags & item_t::kCursed, 0u);
}

TEST_F(ItemOperationsTest, AnIdentifyingItemLogsItsTargetAndOnASuccessfulRollEveryUnknownItem) {
  struct Case {
    double chance;
    std::vector<std::string> lines;
  };
  // At chance 0 the chosen item alone is logged. At chance 1 two more identifications follow, as
  // many as there are records beside the lens in the bag, and then the closing line.
  for (const Case& c :
       {Case{0.0, {"log:Identified."}},
        Case{1.0, {"log:Identified.", "log:Identified.", "log:Identified.", "log:All known."}}}) {
    WriteConfig({{76, c.chance}});
    item_t unknown = MakeItem(kHerb, 1);
    // MakeItem marks its items as identified, so the flag has to be replaced to get an unknown
    // one.
    unknown.flags = item_t::kUnidentified;
    item_t empty;
    Bag({MakeItem(kLens, 1), unknown, empty});
    // Without this the second case would also count the lines logged by the first.
    View().play_log.clear();
    const auto io = Io();
    // The target is a separate item that is not in the bag, handed over by pointer.
    item_t chosen = MakeItem(kSword);
    EXPECT_EQ(io->consume_item(0, nullptr, nullptr, &chosen), io_t::scheduled) << c.chance;
    EXPECT_EQ(Logged(), c.lines) << c.chance;
  }
}

TEST_F(ItemOperationsTest, AFailedSwapKeepsTheBag) {
  Bag({MakeItem(kHerb, 2), MakeItem(kSword)});
  const std::vector<item_t> before = velkor::data::bag().records();
  const auto io = Io();
  bool out = true;
  // The floor is empty here, so the swap is refused before the bag or the flag is touched: the
  // records equal the copy taken earlier and out keeps its true.
  EXPECT_EQ(io->swap_item(MakeItem(kHerb, 7), &out, 1), io_t::refused) << "nothing lies underfoot";
  EXPECT_EQ(velkor::data::bag().records(), before);
  EXPECT_TRUE(out);
}

TEST_F(ItemOperationsTest, TheTileListsItemsAndVisibleTrapsOnly) {
  Lay(MakeItem(kHerb, 2), {2, 1});
  // This herb lies one cell beside the player and must not be listed; the counts 2 and 1 tell the
  // two stacks apart.
  Lay(MakeItem(kHerb, 1), {3, 1});
  // The trap record is kept in infos_ so that the pointer used for placing and querying it stays
  // valid.
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(game_tables::Item(0x01000005, 3, 0)));
  const velkor::info::unitinf_t* trap = infos_.back().get();
  const auto placed = system_->add_lower(*trap, {2, 1}, 0, 0).object;
  auto* hidden = dynamic_cast<velkor::battle::unit::ltrap_t*>(placed.get());
  ASSERT_NE(hidden, nullptr);
  const auto io = Io();
  for (const bool hide : {true, false}) {
    // While ext is set the trap is left out of the tile's objects; the item is listed either way.
    // The loop ends with false, so the trap query after it runs on a visible trap.
    hidden->ext = hide;
    const io_t::tile_t tile = io->get_player_tile();
    ASSERT_EQ(tile.items.size(), 1u) << hide;
    EXPECT_EQ(tile.items[0].stack_count, 2);
    EXPECT_EQ(tile.objects.size(), hide ? 0u : 1u) << hide;
  }
  EXPECT_TRUE(io->has_trap_underfoot(trap));
  EXPECT_TRUE(io->can_pick_up_item(MakeItem(kHerb, 2)));
  EXPECT_FALSE(io->can_pick_up_item(MakeItem(kSword))) << "nothing of the kind underfoot";
}

TEST_F(ItemOperationsTest, WithoutAPlayerEveryItemOperationRefuses) {
  Bag({MakeItem(kHerb, 2)});
  system_->units.clear();
  // Clearing the units alone is not enough, as the cache could still hand out the removed player.
  system_->player_cache.reset();
  const auto io = Io();
  bool out = true;
  EXPECT_FALSE(io->can_throw_item(0, false));
  EXPECT_FALSE(io->can_put_item_down(0));
  EXPECT_EQ(io->get_item_use_state(0), -1);
  EXPECT_EQ(io->put_item_down(0, &out), io_t::refused);
  EXPECT_EQ(io->throw_item(0, nullptr, 0), io_t::refused);
  EXPECT_EQ(io->consume_item(0, nullptr, nullptr, nullptr), io_t::refused);
  EXPECT_EQ(io->pick_up_item(MakeItem(kHerb, 2), &out), io_t::refused);
  // The refused operations must leave the bag's one stack in place.
  EXPECT_EQ(velkor::data::bag().records().size(), 1u);
}

}  // namespace battle_item_operations_test
