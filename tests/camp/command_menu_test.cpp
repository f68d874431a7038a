// The command menu's commands: what each opens, disabled commands explained, load and save in
// the scenario's camp and elsewhere, and the way back to the title screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/facility/camp_facility.h"
#include "camp/menu/command_menu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "lua/script_host.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "scene/links/scene_links.h"
#include "tests/camp/camp_fixture.h"

namespace {

namespace camp = velkor::camp;
using camp_test::CampTest;

class CampCommandTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    get_bt_text_group(0)[30] = "question";
    get_bt_text_group(0)[32] = "notice";
    camp::install_notice_opener([this](const std::string& text, std::function<void()> closed, double) {
      notices.emplace_back(text);
      // Kept and not called, so a test can check what holds while the notice is still open.
      notice_closed = std::move(closed);
      return std::make_shared<int>(0);
    });
    camp::menu_dialog_links_t dialogs;
    dialogs.query = [this](const char* text, const char*, std::function<void(bool)> answered) {
      queries.emplace_back(text);
      answer = std::move(answered);
      return true;
    };
    // The comma counts the call and then returns true, telling the menu that the dialog opened.
    dialogs.open_load_menu = [this] { return ++load_menus, true; };
    dialogs.open_save_menu = [this] { return ++save_menus, true; };
    camp::set_menu_dialog_links(std::move(dialogs));
  }
  void TearDown() override {
    // The menu goes first, while the links and the camp it was made with are still in place.
    root_.reset();
    camp::restore_menu_dialog_links();
    camp::install_notice_opener(nullptr);
    get_bt_text_group(0).erase(30);
    get_bt_text_group(0).erase(32);
    platform::win::MSG message;
    // Empties the message queue, so that a window command posted by one test is not counted by the
    // next.
    while (platform::win::PeekMessage(&message, nullptr, 0, 0, platform::win::PM_REMOVE)) {
    }
    // A script host that existed before the test is left alone; one that came up during it is
    // released.
    if (!script_host_before_) ReleaseScript();
    CampTest::TearDown();
  }

  // A command menu over a camp of the mode (0: the scenario's).
  camp::command_menu_t& Open(int32_t mode) {
    // The camp has to be running before the menu is made, because the menu is built on the running
    // system.
    EXPECT_EQ(camp::start_camp_process(camp::make_camp(mode), std::make_shared<camp::camp_io_t>()), 1);
    root_ = velkor::pre_shared::make<camp::command_menu_t>(camp::running_camp_system(), camp::node_t::path_t{});
    root_->build();
    return *root_;
  }
  // Null when the menu's facility is not a camp_t, so callers that depend on it check first.
  camp::camp_t* Camp() { return dynamic_cast<camp::camp_t*>(root_->facility); }

  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }
  // Counting takes the messages off the queue, so a second call would find none of those already
  // counted. Other messages are discarded without being counted.
  static int PostedReturnsToTitle() {
    int count = 0;
    platform::win::MSG message;
    while (platform::win::PeekMessage(&message, nullptr, 0, 0, platform::win::PM_REMOVE)) {
      if (message.message == platform::win::WM_COMMAND && message.wParam == 41036) ++count;
    }
    return count;
  }

  std::shared_ptr<camp::command_menu_t> root_;
  std::vector<std::string> notices, queries;
  std::function<void()> notice_closed;
  std::function<void(bool)> answer;
  int load_menus = 0, save_menus = 0;
  // Returning to the title readies the script host; one made here goes again.
  const bool script_host_before_ = LuaScript != nullptr;
};

TEST_F(CampCommandTest, CommandIdsOpenTheirListsOrBuzz) {
  struct row_t {
    int32_t id;
    bool opens;
  };
  const row_t rows[] = {{33, true},  {34, true},  {45, true},  {46, true},  {47, true},  {42, true},
                        {36, true}, {37, true}, {43, true},  {44, true},  {48, true}, {51, true},
                        {52, true},  {54, true},  {58, true}, {59, true},  {91, true}, {35, false},
                        {99, false}, {0x7fffffff, false}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    camp::command_menu_t& menu = Open(1);
    // The rows share one recorder, so the sounds made by earlier rows and by opening this menu are
    // cleared first.
    fakes_.shell.effects.clear();
    velkor::inputter::state_t state = Fresh();
    menu.decide(nullptr, any::CAny(row.id), state, false);
    // Opening a list uses up the fresh input; an id with nothing to open, such as 35 or 99, buzzes
    // and leaves it fresh.
    EXPECT_EQ(state.fresh, !row.opens);
    EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{row.opens ? "se001" : "se003"}));
    EXPECT_TRUE(notices.empty());
    // The menu was made with a pointer to the camp's system, so it is released before the camp;
    // the focus stack is then cleared for the next row.
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
  }
}

TEST_F(CampCommandTest, DisabledCommandBuzzesAndExplainsItselfWithEntryThree) {
  get_bt_text_group(0)[39] = "";
  camp::command_menu_t& menu = Open(1);
  velkor::inputter::state_t state = Fresh();
  // A disabled command arrives as its id negated, so -39 is command 39, the save command, and the
  // save menu must stay shut.
  menu.decide(nullptr, any::CAny(int32_t{-39}), state, false);
  // A value that is not a number takes the same path: a buzz and a notice, with the menu left
  // open.
  menu.decide(nullptr, any::CAny(std::string("not a number")), state, false);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003", "se003"}));
  EXPECT_EQ(notices.size(), 2u);
  EXPECT_NE(menu.menu(), nullptr) << "the menu stays";
  EXPECT_EQ(save_menus, 0);
  get_bt_text_group(0).erase(39);
}

TEST_F(CampCommandTest, LoadAndSaveInTheScenarioCampSetTheResultAndCloseAll) {
  for (int32_t id : {camp::command_menu_t::kLoad, camp::command_menu_t::kSave}) {
    SCOPED_TRACE(id);
    camp::command_menu_t& menu = Open(0);
    camp::camp_t* scenario = Camp();
    ASSERT_NE(scenario, nullptr);
    velkor::inputter::state_t state = Fresh();
    menu.decide(nullptr, any::CAny(id), state, false);
    // Load leaves 2 and save leaves 1 in the camp's result. The menus close without either dialog
    // being opened, so the result is the sole trace of the choice.
    EXPECT_EQ(scenario->result, id == camp::command_menu_t::kLoad ? 2 : 1);
    EXPECT_FALSE(state.fresh);
    EXPECT_EQ(menu.menu(), nullptr) << "every menu closed";
    EXPECT_EQ(load_menus + save_menus, 0);
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
  }
}

// Outside mode 0 the choice goes to the dialog links: the result stays at none and the command
// menu remains open beneath.
TEST_F(CampCommandTest, LoadAndSaveOutsideTheScenarioOpenTheirMenus) {
  camp::command_menu_t& menu = Open(1);
  velkor::inputter::state_t state = Fresh();
  menu.decide(nullptr, any::CAny(int32_t{camp::command_menu_t::kLoad}), state, false);
  menu.decide(nullptr, any::CAny(int32_t{camp::command_menu_t::kSave}), state, false);
  EXPECT_EQ(load_menus, 1);
  EXPECT_EQ(save_menus, 1);
  EXPECT_EQ(Camp()->result, camp::camp_t::result_none);
  EXPECT_NE(menu.menu(), nullptr);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001", "se001"}));
}

// The way back has three steps: the question, then a notice after yes, then the jump once the
// notice closes. Each is triggered by hand here, so the state in between can be checked.
TEST_F(CampCommandTest, ReturnToTitleJumpsTheBattleScriptAfterTheNotice) {
  camp::command_menu_t& menu = Open(1);
  velkor::inputter::state_t state = Fresh();
  menu.decide(nullptr, any::CAny(int32_t{camp::command_menu_t::kReturnToTitle}), state, false);
  EXPECT_EQ(queries, (std::vector<std::string>{"question"}));
  ASSERT_TRUE(answer);
  // No is answered first, using the same callback that is later given yes, to show that declining
  // starts nothing.
  answer(false);
  EXPECT_TRUE(notices.empty()) << "no: nothing";
  answer(true);
  EXPECT_EQ(notices, (std::vector<std::string>{"notice"}));
  EXPECT_NE(menu.menu(), nullptr) << "the menus wait for the notice";
  ASSERT_TRUE(notice_closed);
  notice_closed();
  ASSERT_EQ(fakes_.script.calls.size(), 1u);
  EXPECT_NE(fakes_.script.calls[0].find("\\battle.scb|return_title"), std::string::npos) << fakes_.script.calls[0];
  EXPECT_EQ(menu.menu(), nullptr);
  // The script took the jump, so the window command must not be sent as well.
  EXPECT_EQ(PostedReturnsToTitle(), 0);
}

TEST_F(CampCommandTest, ReturnToTitleWithoutAScriptPostsTheWindowCommandOnce) {
  velkor::scene_links::shell_links_t shell;
  // A null window is enough here: on Windows a message posted to no window goes to the calling
  // thread's queue, where the count finds it.
  shell.main_window = [] { return HWND{}; };
  velkor::scene_links::set_shell_links(shell);
  // Makes the script start fail, which sends the return down its other way, the window command.
  fakes_.script.start_succeeds = false;
  camp::command_menu_t& menu = Open(1);
  velkor::inputter::state_t state = Fresh();
  menu.decide(nullptr, any::CAny(int32_t{camp::command_menu_t::kReturnToTitle}), state, false);
  ASSERT_TRUE(answer);
  answer(true);
  ASSERT_TRUE(notice_closed);
  notice_closed();
  EXPECT_EQ(PostedReturnsToTitle(), 1);
}

}  // namespace
