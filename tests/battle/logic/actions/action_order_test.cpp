// The records of a use: its generator by key, its act order, and the identification of a kind.
#include <gtest/gtest.h>

#include <memory>

#include "battle/logic/actions/action_order.h"
#include "battle/unit/controllers.h"
#include "data/items/item_list.h"
#include "tests/battle/logic/rules_fixture.h"

namespace action_order_test {

using namespace velkor::battle;
using velkor::info::skillinf_t;

// Checks the parts from which a use is put together before it runs: the random state picked by
// skill key, the order that snapshots the user and player, and the marking of an item kind as
// identified. Generator tests fix the user's seeds and repeat the draw by hand. The order is built
// from units placed on a started floor, and the item test works on the shared bag and puts its
// contents back.
class ActionOrderTest : public rules_test::RulesTest {};

TEST_F(ActionOrderTest, OnlyTheRandomAreasDrawTheirStateFromTheUsersGenerator) {
  Start();
  auto user = Place({1, 1}, 0x0100);
  user->seed0 = 0x12345678u;
  user->seed1 = 0x9abcdef0u;
  EXPECT_EQ(logic::battle_generator(0).state, 0u) << "key 0 draws only zeros";
  EXPECT_EQ(logic::battle_generator(0, *user).state, 0u);
  // Neither of these keys is a random area, so the state is the fixed starting constant and the
  // user's seeds play no part.
  EXPECT_EQ(logic::battle_generator(0x220000f1, *user).state, logic::kBattleGeneratorStart);
  EXPECT_EQ(logic::battle_generator(0x220000fd, *user).state, logic::kBattleGeneratorStart);

  // The private generator: the seed advanced by 4 steps, then two outputs, high word first, + 1.
  velkor::Xorshift::xorshift_t<64> expected = user->generator();
  expected.discard(4);
  // The high word is drawn in a statement of its own because C++ leaves the order of two calls
  // within one expression open, and swapped draws would give a different state. Words 1 and 2, for
  // example, give 0x100000002, and 0x100000003 after the final step.
  const std::uint64_t high = expected.next();
  const std::uint64_t first = (high << 32 | expected.next()) + 1;
  const logic::battle_generator_t one = logic::battle_generator(0x220000f6, *user);
  EXPECT_EQ(one.key, 0x220000f6);
  EXPECT_EQ(one.state, first);
  // The first request moved the user's seeds on, so a second one from the same user starts
  // elsewhere.
  const logic::battle_generator_t two = logic::battle_generator(0x220000f7, *user);
  EXPECT_NE(two.state, one.state) << "two uses of a random area get different states";
  EXPECT_NE(two.state, 0u);
}

TEST_F(ActionOrderTest, TheOrderSnapshotsThePlayerAndTheUserAndListsTheLivingOnRequest) {
  system_t& world = Start();
  auto user = Place({2, 1}, 0x0100);
  auto living = Companion({3, 1}, 0);
  auto dead = Companion({4, 1}, 1);
  // Half a point is above zero and still counts as dead, so the living must not be chosen by a
  // plain test for more than 0.
  dead->raw_hp = 0.5;
  skillinf_t record = rules_test::Effect(0x10000030, 2);
  {
    auto order = logic::make_action_order(*user, true, nullptr, 5, record, 42);
    EXPECT_EQ(order->player_serial, 0) << "no player";
    // With no player on the floor the area is filled with the no-coordinate value, which can't be
    // taken for a real cell such as {0, 0}.
    EXPECT_EQ(order->player_area.x0, act::action_t::kNoCoordinate);
    EXPECT_EQ(order->user.serial, user->serial);
    EXPECT_EQ(order->user_area, user->area);
    EXPECT_EQ(order->skill.id, 0x10000030);
    EXPECT_EQ(order->value, 42);
    EXPECT_EQ(order->options, 5);
    EXPECT_TRUE(order->preset);
    EXPECT_TRUE(order->show);
    EXPECT_FALSE(order->wait);
    EXPECT_TRUE(order->living_units.empty());
  }
  velkor::data::dungeon_state_for_write();
  auto player = AddPlayer(0x21000100, {0, 0}, 30.0);
  // This bit requests the list of the living. The first order was made without it and its list
  // stayed empty, though the same companions were on the floor.
  record.flags_81 = 0x10;
  auto order = logic::make_action_order(*user, false, nullptr, 0, record, 0);
  EXPECT_EQ(order->player_serial, player->serial);
  EXPECT_EQ(order->player_area, player->area);
  EXPECT_EQ(order->world, &world);
  // The user and the player are alive too, but they aren't companions and stay out of the list.
  EXPECT_EQ(order->living_units, std::vector<std::int32_t>{living->serial}) << "the living companions only";
}

TEST_F(ActionOrderTest, IdentifyingAKindMarksEveryBagItemOfItsIdAndIdZeroNothing) {
  Start();
  auto& bag = velkor::data::bag();
  const std::vector<velkor::data::item_t> saved = bag.records();
  velkor::data::item_t unknown;
  unknown.id = 0x21000601;
  unknown.flags = velkor::data::item_t::kUnidentified;
  velkor::data::item_t other = unknown;
  other.id = 0x21000602;
  // The wanted kind stands on both sides of another one, so a search that stopped at its first
  // match would leave the last item unidentified.
  bag.modify() = {unknown, other, unknown};
  EXPECT_FALSE(logic::identify_item_kind(0));
  logic::identify_item_kind(0x21000601);
  EXPECT_EQ(bag.records()[0].flags, velkor::data::item_t::kIdentified);
  EXPECT_EQ(bag.records()[1].flags, velkor::data::item_t::kUnidentified);
  EXPECT_EQ(bag.records()[2].flags, velkor::data::item_t::kIdentified);
  // The bag is shared by the whole process, so its former contents go back for later tests. The
  // checks above are EXPECTs, which don't leave the test early, so this line is reached even when
  // one fails.
  bag.modify() = saved;
}

}  // namespace action_order_test
