// The item pop-ups of the orders: which pop-up kind, where, and at which moment of the action.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/items/burn_item.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/core/recording_view.h"
#include "tests/battle/act/suborder_chains_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// Checks which item pops up, on which cell, with which kind and when. Burnt items are suborders
// that queue their pop-ups on the action's shared chains, so they are run, started and read back
// through Pops(). The stand-alone pop-up order is played on a recording view of its own. In both,
// a pop-up caused by a unit has kind 2 and any other kind 1.
class ItemPopOrdersTest : public act_test::SuborderChainsTest {
 protected:
  // "pop_item item x z kind@wait" for each pop-up, with the second-chain wait it came after.
  std::vector<std::string> Pops() const {
    std::vector<std::string> pops;
    // Other commands are turned into empty strings, which the loop body drops.
    for (const std::string& line : PlayedAfterWaits([](const played_command_t& command, double wait) {
           if (command.operation != "pop_item") return std::string();
           std::string text = command.operation;
           // Whole numbers keep the text free of decimals, so 0x06000001 prints as 100663297 just
           // as std::to_string prints it in the expected lines.
           for (double number : command.numbers) text += " " + std::to_string(static_cast<long long>(number));
           return text + "@" + std::to_string(wait);
         })) {
      if (!line.empty()) pops.push_back(line);
    }
    return pops;
  }
};

TEST_F(ItemPopOrdersTest, BurntItemsPopAtTheirMomentWithTheKindOfTheirBurner) {
  // Moment 1 at 1.5 s, moment 3 at 2.5 s.
  act::burn_item_t<3> by_unit(0x20000005, 4, 2, 0x06000001);
  // The template argument isn't the moment itself: 3 pops at moment 1 and 6 at moment 3. A burner
  // of 0 means no unit, hence kind 1.
  act::burn_item_t<6> by_nobody(0, 7, 1, 0x07000001);
  Run(by_unit);
  Run(by_nobody);
  Start();
  EXPECT_EQ(Pops(), (std::vector<std::string>{"pop_item " + std::to_string(0x06000001) + " 4 2 2@1.500000",
                                              "pop_item " + std::to_string(0x07000001) + " 7 1 1@2.500000"}));
}

TEST_F(ItemPopOrdersTest, AnItemPopsBesideTheNextOrderWithTheKindOfItsUser) {
  for (const bool by_unit : {true, false}) {
    // A new view in each pass starts with an empty log.
    velkor::Interface::recording_view_t played(advancers);
    act::play_orders(&played, {std::make_shared<act::pop_item_t>(0x06000007, velkor::battle::grid_point_t{3, 5}, by_unit)});
    // The drivers run with no time passing, so the pop-up has to come without any timed wait.
    for (int frame = 0; frame < 4; ++frame) {
      played.first_driver().drive(0.0);
      played.second_driver().drive(0.0);
    }
    // This stays empty if nothing pops, and the comparison below then fails.
    std::vector<double> numbers;
    for (const played_command_t& command : played.play_log)
      if (command.operation == "pop_item") numbers = command.numbers;
    EXPECT_EQ(numbers, (std::vector<double>{static_cast<double>(0x06000007), 3.0, 5.0, by_unit ? 2.0 : 1.0}))
        << "by unit " << by_unit;
  }
}

}  // namespace
