// The command menu's balloon: the command under the cursor is named and explained where the
// facility shows a balloon, and not in the camp proper.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/facility/facilitator.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/panel/balloon_viewer.h"
#include "tests/camp/camp_panels_fixture.h"
#include "widget/font_text.h"

namespace {

namespace camp = velkor::camp;

class OneCommandFacility : public camp::command_facilitator_t {
 public:
  explicit OneCommandFacility(bool balloon) : command_facilitator_t(true, false), balloon(balloon) {}
  bool shows_balloon() override { return balloon; }
  void open(camp::system_t&) override {}
  void list_commands(velkor::data::io_t&, bool, const camp::command_adder_t& add) override {
    add(38, true, 0xffffffffu);
    add(39, true, 0xffffffffu);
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

// The balloon as the player sees it: the menu keeps it shown, and the command under the cursor
// fills it with its name and help.
TEST_F(CampCommandBalloonTest, TheBalloonShowsTheNameAndHelpOfTheCommandUnderTheCursor) {
  Text(0, 38, "Load");
  get_bt_text_arrays(0)[38] = {"Load", "Reads a saved game."};
  Text(0, 39, "Save");
  get_bt_text_arrays(0)[39] = {"Save", "Writes the game."};
  camp::system_t& system = MakeSystem(std::make_shared<OneCommandFacility>(true));
  std::shared_ptr<camp::command_menu_t> menu = camp::make_command_menu(system);
  ASSERT_NE(menu, nullptr);
  const auto texts = [&] {
    std::vector<std::string> shown;
    if (system.balloon_viewer()->root().bone.alpha == 0.0) return shown;
    for (const auto& widget : system.balloon_viewer()->widgets())
      if (auto* text = dynamic_cast<velkor::widget::font_text_t*>(widget.get())) shown.push_back(text->text().c_str());
    return shown;
  };
  Frames(2);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Load", "Reads a saved game."}));
  menu->menu()->grid->ExecuteInput(menu2::INPUT_DOWN, false, false);
  Frames(2);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Save", "Writes the game."}));
}

}  // namespace
