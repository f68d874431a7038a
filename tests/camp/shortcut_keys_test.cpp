// The slot keys as the player presses them: the key configuration's number bindings pick the
// slot, an open registration menu moves to another slot's key and ignores its own, and the
// shortcut list uses the slot whose key was pressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/register_shortcut_menu.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/items/item_list.h"
#include "data/keys/key_config.h"
#include "data/sections/game_sections.h"
#include "device/input/input_application.h"
#include "platform/input/raw_input.h"
#include "platform/win/messages.h"
#include "scene/node/frame_state.h"
#include "tests/camp/camp_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "tests/support/fake_window.h"
#include "vlib/records/info_lookups.h"
#include "widget/list_menu.h"

namespace {

namespace camp = velkor::camp;
namespace data = velkor::data;
namespace info = velkor::info;

// Sends key messages to the input application on a fake window and polls it after each one, so a
// key reaches the camp as player input does. A press is two frames, down and up, and after each
// the helpers ask the bare look-up, one menu's widget or the camp's input nodes to react. The camp
// process, focus stack, bag, slots and key configuration outlive a single test, so the fixture
// prepares them before each one and restores or clears them afterwards.
constexpr int32_t kHeal = 0x10000100;
constexpr int32_t kPotion = 0x0a000001;

class KeyIo : public camp::camp_io_t {
 public:
  int32_t get_player_race() override { return camp::kShortcutOwnerRace; }
  bool in_battle() override { return true; }
  int32_t get_item_use_state(int32_t) override { return 1; }
  // Keeps the index it is handed instead of using anything up. That index is not the slot: the
  // list test presses the key of slot 3 and expects 0, the potion being the only entry in the bag.
  int32_t consume_item(int32_t index, frame_t, data::item_t*, data::item_t*) override {
    used.push_back(index);
    return scheduled;
  }
  std::vector<int32_t> used;
};

void DefaultKeys() {
  data::KEYCFG defaults;
  defaults.set_defaults();
  data::KEYCFG::instance().assign(std::move(defaults));
}

class CampShortcutKeysTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    GameTablesTest::SetUp();
    ASSERT_TRUE(test_support::StartInputOnFakeWindow());
    DefaultKeys();
    info::unitinf_t potion = game_tables::Item(kPotion, 6, 0x01);
    Write<info::unitinf_t>("btUnit", {potion});
    load_bt_text();
    get_bt_text_group(1)[kHeal] = "Heal";
    saved_bag_ = data::bag().records();
    data::shortcuts_section().modify().fill(0);
  }
  // Lets go of the fixture's own menu pointers before the camp body, as they would otherwise keep
  // the menus alive past the camp they belong to.
  void TearDown() override {
    list_.reset();
    menu_.reset();
    root_.reset();
    camp::camp_process().release_body();
    camp::focus_stack.clear();
    camp::current_system.reset();
    data::shortcuts_section().modify().fill(0);
    data::bag().modify() = saved_bag_;
    reset_bt_text();
    DefaultKeys();
    DIApplication::Terminate();
    platform::input::SetRawInputRefused(false);
    DIApplication::SetActiveWindowQuery(nullptr);
    GameTablesTest::TearDown();
  }

  static void Key(uint32_t key, bool down) {
    DIApplication::HandleMessage(down ? platform::win::WM_KEYDOWN : platform::win::WM_KEYUP, key, 0);
    DIApplication::Poll();
  }
  // Presses and lets go of the key; the slot the look-up gave in either frame, or -1.
  static int32_t SlotOfKey(uint32_t key) {
    int32_t slot = -1;
    for (bool down : {true, false}) {
      Key(key, down);
      const int32_t now = camp::shortcut_key_index();
      // Only a found slot is stored, so a -1 in the key-up frame cannot wipe out the slot seen in
      // the key-down frame.
      if (now >= 0) slot = now;
    }
    return slot;
  }
  // Presses and lets go of the key with the menu's widget taking input in each frame; a widget
  // the key closed takes none.
  static void PressInto(std::weak_ptr<velkor::widget::menu::menu_t> menu, uint32_t key) {
    for (bool down : {true, false}) {
      Key(key, down);
      velkor::inputter::state_t state;
      state.fresh = true;
      // Locked afresh in each frame: a pointer held across both would keep alive a widget that the
      // key-down frame had closed, and feed it the key-up.
      if (auto widget = menu.lock()) widget->input(state);
    }
  }
  // Presses and lets go of the key with the camp's input nodes taking input in each frame, the
  // lists' own nodes ahead of their widgets.
  static void PressIntoCamp(uint32_t key) {
    for (bool down : {true, false}) {
      Key(key, down);
      velkor::inputter::state_t state;
      state.fresh = true;
      // The system is looked up again in each frame because using an item in the key-down frame
      // may end the camp, leaving none for the key-up.
      if (camp::system_t* system = camp::running_camp_system()) system->inputs->input(state);
    }
  }
  // The registration menu for slot 0 over a plain menu.
  void OpenRegistration() {
    StartCamp();
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(camp::running_camp_system(), camp::node_t::path_t{}, 1);
    root_->build();
    velkor::inputter::state_t state;
    state.fresh = true;
    ASSERT_TRUE(camp::open_register_shortcut(*root_, 0, {kHeal, 0}, state));
    // The opener only reports success, so the new menu is taken from the back of the focus stack.
    // The entries there are weak; menu_ is what holds the menu for the test.
    menu_ = std::dynamic_pointer_cast<camp::register_shortcut_menu_t>(camp::focus_stack.back().lock());
    ASSERT_NE(menu_, nullptr);
  }
  void StartCamp() {
    auto facility = std::make_shared<camp_test::TestFacility>(true, false, &log_);
    facility->opens_node = false;
    ASSERT_EQ(camp::start_camp_process(facility, io_), 1);
  }

  scene_test::ScopedFakes fakes_;
  // The facility is given a pointer to this log, so the camp has to be released, as TearDown does,
  // while the fixture still exists.
  camp_test::FacilityLog log_;
  std::shared_ptr<KeyIo> io_ = std::make_shared<KeyIo>();
  std::shared_ptr<camp_test::TestMenu> root_;
  std::shared_ptr<camp::register_shortcut_menu_t> menu_;
  std::shared_ptr<camp::itemlike_menu_t> list_;
  std::vector<data::item_t> saved_bag_;
};

TEST_F(CampShortcutKeysTest, NumberKeysPickTheirSlotsThroughTheKeyConfiguration) {
  struct case_t {
    uint32_t key;
    int32_t slot;
  };
  // Digits and letters have virtual-key codes equal to their characters. Digit d picks slot (d +
  // 9) % 10: '5' gives 14 % 10 = 4 and '0' gives 9. 'A' picks no slot, hence -1.
  const case_t cases[] = {{'1', 0}, {'5', 4}, {'9', 8}, {'0', 9}, {'A', -1}};
  for (const case_t& c : cases) EXPECT_EQ(SlotOfKey(c.key), c.slot) << static_cast<char>(c.key);
}

TEST_F(CampShortcutKeysTest, RegistrationMenuMovesToAnotherSlotKeyAndIgnoresItsOwn) {
  ASSERT_NO_FATAL_FAILURE(OpenRegistration());
  fakes_.shell.effects.clear();

  PressInto(menu_->menu(), '1');
  EXPECT_EQ(menu_->slot, 0);
  EXPECT_TRUE(fakes_.shell.effects.empty()) << "the menu's own slot key does nothing";

  PressInto(menu_->menu(), '0');
  EXPECT_EQ(menu_->slot, 9);
  EXPECT_EQ(menu_->menu()->grid->lines[0].header.text, "  0 Heal  ");
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));
}

TEST_F(CampShortcutKeysTest, RegistrationMenuTakesTheLongPressCancelBackWhileNoTriggerIsHeld) {
  ASSERT_NO_FATAL_FAILURE(OpenRegistration());
  // Without its long-press state the grid refuses a long cancel; one input frame with no key or
  // trigger down must bring it back.
  menu_->menu()->grid->long_cancel.reset();
  ASSERT_FALSE(menu_->menu()->grid->AcceptsLongCancel());
  velkor::inputter::state_t next;
  next.fresh = true;
  menu_->menu()->input(next);
  EXPECT_TRUE(menu_->menu()->grid->AcceptsLongCancel());
}

TEST_F(CampShortcutKeysTest, ShortcutListUsesTheSlotWhoseKeyWasPressed) {
  data::item_t potion;
  potion.init(info::find_unitinf(kPotion), 2);
  data::bag().modify() = {potion};
  // Slot 3 answers to key 4, so key 3 below finds the empty slot 2 and must leave the list open
  // for the next press.
  data::shortcuts_section().modify()[3] = camp::slot_value({kPotion, 0});
  ASSERT_FALSE(camp::open_from_battle(io_, 10, 0).expired());
  list_ = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::focus_stack.back().lock());
  ASSERT_NE(list_, nullptr);
  const std::weak_ptr<velkor::widget::menu::menu_t> widget = list_->menu();
  ASSERT_FALSE(widget.expired());
  PressIntoCamp('3');
  EXPECT_TRUE(io_->used.empty()) << "slot 2 is empty";
  PressIntoCamp('4');
  EXPECT_EQ(io_->used, (std::vector<int32_t>{0}));
  EXPECT_EQ(list_->menu(), nullptr) << "using the item closed the menus";
}

}  // namespace
