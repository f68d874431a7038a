// The command menu's balloon: the command under the cursor is named and explained where the
// facility shows a balloon, and not in the camp proper.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/facility/facilitator.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/menu_node.h"
#include "tests/camp/camp_panels_fixture.h"

namespace {

namespace camp = velkor::camp;

class OneCommandFacility : public camp::command_facilitator_t {
 public:
  explicit OneCommandFacility(bool balloon) : command_facilitator_t(true, false), balloon(balloon) {}
  bool shows_balloon() override { return balloon; }
  void open(camp::system_t&) override {}
  void list_commands(velkor::data::io_t&, bool, const camp::command_adder_t& add) override {
    add(38, true, 0xffffffffu);
  }
  bool balloon;
};

class CampCommandBalloonTest : public camp_panels::CampPanelsTest {
 protected:
  // What the menu holds for the balloon with the cursor on its one line.
  size_t HeldForFirstLine(bool balloon) {
    Text(0, 38, "Load");
    camp::system_t& system = MakeSystem(std::make_shared<OneCommandFacility>(balloon));
    auto menu = velkor::pre_shared::make<camp::command_menu_t>(&system, camp::node_t::path_t{});
    menu->build();
    EXPECT_NE(menu->menu(), nullptr);
    if (!menu->menu()) return 0;
    camp::menu_node_t::held_list_t held;
    menu->describe(menu->current_item(), held);
    return held.size();
  }
};

TEST_F(CampCommandBalloonTest, CommandIsDescribedOnlyWhereTheFacilityShowsABalloon) {
  EXPECT_EQ(HeldForFirstLine(true), 1u);
  EXPECT_EQ(HeldForFirstLine(false), 0u);
}

}  // namespace
