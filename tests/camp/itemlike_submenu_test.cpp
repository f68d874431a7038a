// The command sub-menu of a row: its own copy of the row, the battle saved after a command that
// acted, a refused command explained with its text, and the results closing it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/core/lifecycle.h"
#include "battle_records/bt_text.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "tests/camp/camp_fixture.h"
#include "tests/camp/item_rows_fixture.h"

namespace {

namespace camp = velkor::camp;
using camp_test::CampTest;

// Stands in for a real row's sub-menu: the base class's decide does the work under test, while the
// overrides only record which ids reach them and hand back the result the test chose.
class CommandSubmenu : public camp::itemlike_submenu_ex {
 public:
  CommandSubmenu(std::weak_ptr<camp::node_t> self, camp::system_t* system, const path_t& parent_path,
                 const camp::itemlike_data_t& row, int32_t answer)
      : itemlike_submenu_ex(std::move(self), system, parent_path, row), answer(answer) {}

  void build() override {
    open_menu_at(25, child_position(), -1, -1.0f, 0, [](velkor::widget::menu::menu_t& menu, camp::cursor_memory_t&) {
      // The payload is an int32_t 7, the same number the tests pass to decide and then expect in
      // ran.
      menu.add_row(0, "command", any::CAny(int32_t{7}), 0xffffffffu, 0);
    });
  }
  int32_t run_command(int32_t id, const velkor::inputter::state_t&, bool) override {
    ran.push_back(id);
    return answer;
  }
  void command_help(int32_t id, held_list_t&) override { helped.push_back(id); }

  int32_t answer;
  std::vector<int32_t> ran, helped;
};

class CampSubmenuTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    // Entry 7 belongs to the row's command id. The text table outlives the test, so TearDown
    // erases the entry again.
    get_bt_text_group(0)[7] = "";
    // The opener captures this, so TearDown has to uninstall it before the fixture goes away.
    camp::install_notice_opener([this](const std::string& text, std::function<void()>, double) {
      notices.emplace_back(text);
      return std::make_shared<int>(0);
    });
    // save_pending returns a reference to one shared flag. The tests write to it, so its value is
    // kept here and put back at the end.
    pending_before_ = velkor::battle::save_pending();
  }
  void TearDown() override {
    velkor::battle::save_pending() = pending_before_;
    camp::install_notice_opener(nullptr);
    get_bt_text_group(0).erase(7);
    CampTest::TearDown();
  }

  std::vector<std::string> notices;
  bool pending_before_ = false;
};

// Each row drives a whole camp with one result. Of the four, -1 leaves the save pending and gives
// a notice, 0 saves quietly, 2 saves and closes, and 7 saves, stays open and still gives a notice.
TEST_F(CampSubmenuTest, ResultsSaveCloseOrExplain) {
  struct row_t {
    int32_t answer;
    bool saved;  // the pending save is taken
    bool closed;
    bool explained;
  };
  const row_t rows[] = {{-1, false, false, true}, {0, true, false, false}, {2, true, true, false},
                        {7, true, false, true}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.answer);
    notices.clear();
    camp::system_t* system = start(facility(true, false, false));
    auto root = velkor::pre_shared::make<camp::command_menu_t>(system, camp::node_t::path_t{});
    root->build();
    camp_test::PlainBagRow bag_row(system, camp_test::MakeItem(0x06000001));
    auto menu = velkor::pre_shared::make<CommandSubmenu>(system, root->path, bag_row, row.answer);
    menu->build();
    ASSERT_NE(menu->menu(), nullptr);
    ASSERT_NE(menu->row, nullptr);
    EXPECT_NE(menu->row.get(), static_cast<camp::itemlike_data_t*>(&bag_row)) << "a copy of its own";

    // Set by hand just before the decision, so a false flag afterwards can only mean that the
    // command took the save.
    velkor::battle::save_pending() = true;
    velkor::inputter::state_t state;
    state.fresh = true;
    menu->decide(nullptr, any::CAny(int32_t{7}), state, false);
    EXPECT_EQ(menu->ran, std::vector<int32_t>{7});
    EXPECT_EQ(velkor::battle::save_pending(), !row.saved);
    EXPECT_EQ(menu->menu() == nullptr, row.closed);
    EXPECT_EQ(notices.size(), row.explained ? 1u : 0u);
    // The nodes go first, then the camp body, then the focus stack, because the next pass starts a
    // camp of its own and must find nothing left of this one.
    menu.reset();
    root.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
  }
}

// The payload here is a string, so there is no number to read as a command id; decide still runs
// the command, with id 0 in place of the row's 7.
TEST_F(CampSubmenuTest, NonNumberPayloadRunsCommandZero) {
  camp::system_t* system = start(facility(true, false, false));
  camp_test::PlainBagRow bag_row(system, camp_test::MakeItem(0x06000001));
  auto menu = velkor::pre_shared::make<CommandSubmenu>(system, camp::node_t::path_t{}, bag_row, -1);
  menu->build();
  velkor::inputter::state_t state;
  menu->decide(nullptr, any::CAny(std::string("x")), state, false);
  EXPECT_EQ(menu->ran, std::vector<int32_t>{0});
}

}  // namespace
