// The key configuration: the bindings a captured key or button changes (the
// same-group rule, commands 3 and 4, refused keys), restoring one device's
// defaults, the command lists, and the capture dialog's frame-by-frame key
// reading with keys held at its opening.
#include "camp/options/key_config_menus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/camp_io.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "camp/options/capture_tables.h"
#include "camp/options/kc_reception_node.h"
#include "camp/options/key_binding_edits.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_system.h"
#include "data/keys/input_names.h"
#include "data/keys/key_config.h"
#include "tests/camp/options_fixture.h"

namespace {

namespace camp = velkor::camp;
using velkor::data::KEYCFG;

constexpr unsigned kEnter = 0x0D;
constexpr unsigned kSpace = 0x20;
constexpr unsigned kF5 = 0x74;
constexpr unsigned kKeyQ = 0x51;

// Gives a fresh configuration by value, so a test can change its copy and call this again to get
// untouched defaults for comparison.
KEYCFG Defaults() {
  KEYCFG config;
  config.set_defaults();
  return config;
}

TEST(CampKeyBindingEdits, EnterToCommandThreeLeavesTheSecondaryCommandAndClearsCommandFour) {
  KEYCFG config = Defaults();
  ASSERT_EQ(config.primary(2)->key, kEnter);
  // Two bindings are prepared first: command 7 shares Enter with command 2, and command 4 holds Q.
  // Binding Enter to 3 then empties 2 and leaves 7 alone. It empties 4 as well, although Q is a
  // different key from Enter.
  config.set_key(7, kEnter);
  config.set_key(4, kKeyQ);
  EXPECT_EQ(camp::bind_captured_key(config, 3, kEnter), camp::capture_outcome_t::bound);
  EXPECT_EQ(config.primary(3)->key, kEnter);
  EXPECT_EQ(config.primary(2)->key, 0) << "same group";
  EXPECT_EQ(config.secondary(7)->key, kEnter) << "a secondary command may share it";
  EXPECT_EQ(config.primary(4)->key, 0) << "commands 3 and 4 never keep a key together";
}

// Refused and forbidden are separate outcomes because the dialog answers them differently, but
// neither may touch the record: command 2 still has Enter after each attempt. Every row starts
// from new defaults, so one key cannot hide the effect of another.
TEST(CampKeyBindingEdits, RefusedAndForbiddenKeysChangeNothing) {
  struct row_t {
    unsigned key;
    camp::capture_outcome_t outcome;
  };
  for (const row_t& row :
       {row_t{kF5, camp::capture_outcome_t::refused}, row_t{0xF4, camp::capture_outcome_t::forbidden},
        row_t{0x1B, camp::capture_outcome_t::refused}}) {
    SCOPED_TRACE(row.key);
    KEYCFG config = Defaults();
    EXPECT_EQ(camp::bind_captured_key(config, 2, row.key), row.outcome);
    EXPECT_EQ(config.primary(2)->key, kEnter);
  }
}

TEST(CampKeyBindingEdits, APadButtonForCommandFourClearsCommandThreesButton) {
  KEYCFG config = Defaults();
  ASSERT_TRUE(camp::has_binding(config, camp::kPadDevice, 3));
  EXPECT_EQ(camp::bind_captured_button(config, 4, 5), camp::capture_outcome_t::bound);
  // The record holds the button number plus one, so captured button 5 is stored as 6.
  EXPECT_EQ(config.primary(4)->pad_button, 6);
  EXPECT_FALSE(camp::has_binding(config, camp::kPadDevice, 3));
  EXPECT_TRUE(camp::has_binding(config, camp::kKeyboardDevice, 3)) << "keys stay";
}

// Both devices are changed first, then restored one at a time, so each restore can be seen to
// leave the other device's changes in place.
TEST(CampKeyBindingEdits, RestoringOneDeviceLeavesTheOtherDevicesBindings) {
  KEYCFG config = Defaults();
  config.set_key(2, kKeyQ);
  // Command 50 keeps its key apart from the primary records and is read through direction_key. A
  // keyboard restore has to cover both places, which is why one command of each sort is changed.
  config.set_key(50, kKeyQ);
  config.set_pad(2, 9);
  ASSERT_TRUE(camp::restore_device_defaults(config, camp::kPadDevice));
  EXPECT_EQ(config.primary(2)->pad_button, Defaults().primary(2)->pad_button);
  EXPECT_EQ(config.primary(2)->key, kKeyQ);
  EXPECT_EQ(config.direction_key(50), kKeyQ);

  ASSERT_TRUE(camp::restore_device_defaults(config, camp::kKeyboardDevice));
  EXPECT_EQ(config.primary(2)->key, kEnter);
  EXPECT_EQ(config.direction_key(50), Defaults().direction_key(50));
  // A number that is neither the pad nor the keyboard is reported with false instead of being
  // taken for one of them.
  EXPECT_FALSE(camp::restore_device_defaults(config, 3));
}

// Command 51 is a direction and 6 an ordinary command, so both kinds of record are emptied.
// Command 6 loses its pad button only and keeps its key, and the unknown command 99 gives false.
TEST(CampKeyBindingEdits, UnbindingFollowsTheDeviceAndReportsUnknownCommands) {
  KEYCFG config = Defaults();
  EXPECT_TRUE(camp::unbind(config, camp::kKeyboardDevice, 51));
  EXPECT_FALSE(camp::has_binding(config, camp::kKeyboardDevice, 51));
  EXPECT_TRUE(camp::unbind(config, camp::kPadDevice, 6));
  EXPECT_FALSE(camp::has_binding(config, camp::kPadDevice, 6));
  EXPECT_TRUE(camp::has_binding(config, camp::kKeyboardDevice, 6));
  EXPECT_FALSE(camp::unbind(config, camp::kKeyboardDevice, 99));
}

class CampKeyConfigMenus : public camp_test::OptionsMenuTest {
 protected:
  void SetUp() override {
    OptionsMenuTest::SetUp();
    // The menus edit the one shared configuration, so it is set to the defaults before each test
    // and again in TearDown; otherwise a key bound in one test would show up in the next.
    KEYCFG::instance().assign(Defaults());
    get_bt_text_group(0)[298] = "%s refused";
    get_bt_text_group(0)[296] = "Key for %s";
    camp::install_notice_opener([this](const std::string& text, std::function<void()>, double) {
      notices_.push_back(text);
      return std::make_shared<int>(0);
    });
    // The first link returns a copy of tables_ as it stands at the moment of the call, so whatever
    // Frame writes is what the dialog reads during that same input call.
    camp::set_capture_links({[this] { return tables_; }, [] {}});
  }
  void TearDown() override {
    // The root menu is dropped while the links and texts are still installed; the shared hooks,
    // which capture this, are then taken down before the base fixture ends.
    root_.reset();
    camp::set_capture_links({});
    camp::install_notice_opener(nullptr);
    camp::restore_menu_dialog_links();
    KEYCFG::instance().assign(Defaults());
    reset_bt_text();
    OptionsMenuTest::TearDown();
  }

  void StartCamp() {
    ASSERT_EQ(camp::start_camp_process(facility(true, false, false), io_), 1);
    root_ = velkor::pre_shared::make<camp_test::TestMenu>(camp::running_camp_system(), camp::node_t::path_t{}, 2);
    root_->build();
  }
  // One frame of the capture: `held` are down now, what was down before stays
  // in the previous table.
  void Frame(camp::kc_reception_node_t& node, std::initializer_list<unsigned> held) {
    // The old table has to be copied before it is cleared. A key that is in keys but not in
    // previous_keys was pressed in this frame, and one only in previous_keys was released in it.
    tables_.previous_keys = tables_.keys;
    tables_.keys.fill(0);
    for (unsigned key : held) tables_.keys[key] = 0x80;
    node.input(Fresh());
  }

  std::shared_ptr<camp::camp_io_t> io_ = std::make_shared<camp::camp_io_t>();
  std::shared_ptr<camp_test::TestMenu> root_;
  camp::capture_tables_t tables_;
  std::vector<std::string> notices_;
};

// The pad row must open a list that remembers its device in kind, and the row with payload -1 must
// close the choice. The two sounds come in that order, se001 for opening and se002 for going back.
TEST_F(CampKeyConfigMenus, TheDeviceChoiceOpensTheDevicesListAndItsBackRowCloses) {
  StartCamp();
  std::shared_ptr<camp::menu_node_t> devices = camp::make_key_config_menu(*root_);
  ASSERT_NE(devices->menu(), nullptr);
  EXPECT_EQ(Payloads(*devices), (std::vector<int64_t>{camp::kKeyboardDevice, camp::kPadDevice, -1}));
  fakes_.shell.effects.clear();
  devices->decide(nullptr, any::CAny(int64_t{camp::kPadDevice}), Fresh(), false);
  // The focus stack holds weak pointers with the newest node at the back, so locking the last
  // entry gives the list that decide has just opened.
  auto pad = std::dynamic_pointer_cast<camp::kc_targets_menu_t>(camp::focus_stack.back().lock());
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->kind, camp::kPadDevice);
  devices->decide(nullptr, any::CAny(int64_t{-1}), Fresh(), false);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001", "se002"}));
  EXPECT_EQ(devices->menu(), nullptr);
}

TEST_F(CampKeyConfigMenus, RestoringThePadDefaultsAsksFirstAndKeepsTheKeys) {
  StartCamp();
  get_bt_text_group(0)[63] = "Pad";
  get_bt_text_group(0)[300] = "Restore %s?";
  get_bt_text_group(0)[301] = "%s restored";
  std::vector<std::string> questions;
  std::function<void(bool)> answer;
  camp::menu_dialog_links_t dialogs;
  // The stub shows no dialog. It keeps the question and the callback, so the test can check the
  // state before any answer and then answer when it likes.
  dialogs.query = [&](const char* text, const char*, std::function<void(bool)> answered) {
    questions.push_back(text);
    answer = std::move(answered);
    return true;
  };
  camp::set_menu_dialog_links(std::move(dialogs));
  KEYCFG& keys = KEYCFG::instance();
  // The key is changed along with the button, so the test can tell a restore of the pad alone from
  // a restore of everything.
  keys.set_key(2, kKeyQ);
  keys.set_pad(2, 9);
  auto list = std::dynamic_pointer_cast<camp::kc_targets_menu_t>(camp::make_kc_targets_menu(*root_, camp::kPadDevice));
  ASSERT_NE(list, nullptr);
  list->decide(nullptr, any::CAny(camp::kRestoreDefaultsRow), Fresh(), false);
  ASSERT_EQ(questions, (std::vector<std::string>{"Restore Pad?"}));
  // The same callback is called twice. The no leaves button 9 in place, stored as 10, and gives no
  // notice; the yes brings the default button back and opens the single notice expected at the
  // end.
  answer(false);
  EXPECT_EQ(keys.primary(2)->pad_button, 10) << "no keeps every binding";
  answer(true);
  EXPECT_EQ(keys.primary(2)->pad_button, Defaults().primary(2)->pad_button);
  EXPECT_EQ(keys.primary(2)->key, kKeyQ);
  EXPECT_EQ(notices_, (std::vector<std::string>{"Pad restored"}));
}

// The payloads are compared in order, so this also fixes the order of the rows. The pad list lacks
// the eight commands 50 to 57 and the ten from 100 to 109, which takes 32 down to 14.
TEST_F(CampKeyConfigMenus, TheKeyboardListsAllThirtyTwoCommandsAndThePadFourteen) {
  StartCamp();
  std::vector<int64_t> keyboard = {2, 3,  4,  51, 50, 53, 52,  54,  57,  56,  55,  1,   5,   6,   7,   8,
                                   9, 10, 11, 12, 13, 14, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
  // Both lists end with the restore row and then a row with payload 0, neither of which counts as
  // a command.
  keyboard.push_back(camp::kRestoreDefaultsRow);
  keyboard.push_back(0);
  std::shared_ptr<camp::menu_node_t> list = camp::make_kc_targets_menu(*root_, camp::kKeyboardDevice);
  ASSERT_NE(list->menu(), nullptr);
  EXPECT_EQ(Payloads(*list), keyboard);
  list.reset();

  std::shared_ptr<camp::menu_node_t> pad = camp::make_kc_targets_menu(*root_, camp::kPadDevice);
  ASSERT_NE(pad->menu(), nullptr);
  EXPECT_EQ(Payloads(*pad),
            (std::vector<int64_t>{2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, camp::kRestoreDefaultsRow, 0}));
}

// Follows the space key through four frames. It is still held in the first and let go in the
// second, which only ends the latch. It is pressed anew in the third, and its release in the
// fourth binds it and closes the dialog.
TEST_F(CampKeyConfigMenus, SpaceHeldAtOpeningBindsOnlyAfterItWasLetGoAndPressedAgain) {
  StartCamp();
  tables_.keys[kSpace] = 0x80;  // the key that chose the row
  // The dialog is made while the table already shows space as down; this is how it knows that the
  // key was held at its opening.
  std::shared_ptr<camp::menu_node_t> made = camp::make_kc_reception_node(*root_, camp::kKeyboardDevice, 5);
  auto node = std::dynamic_pointer_cast<camp::kc_reception_node_t>(made);
  ASSERT_NE(node, nullptr);
  Frame(*node, {kSpace});
  Frame(*node, {});
  EXPECT_NE(KEYCFG::instance().primary(5)->key, kSpace) << "the release that ends the latch counts for nothing";
  EXPECT_NE(node->menu(), nullptr);
  fakes_.shell.effects.clear();
  Frame(*node, {kSpace});
  EXPECT_NE(KEYCFG::instance().primary(5)->key, kSpace) << "space counts on its release";
  Frame(*node, {});
  EXPECT_EQ(KEYCFG::instance().primary(5)->key, kSpace);
  EXPECT_EQ(node->menu(), nullptr);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se001"}));

  // A second configuration loaded from the store shows that the binding was written out and not
  // just changed in the shared object.
  KEYCFG stored;
  stored.load();
  EXPECT_EQ(stored.primary(5)->key, kSpace) << "saved at once";
}

// F5 and 0xF4 both buzz with se003 and leave command 2 alone, but only the refused F5 also opens a
// notice with the key's display name in it.
TEST_F(CampKeyConfigMenus, ARefusedKeyNamesItselfAndKeepsTheDialogOpen) {
  StartCamp();
  auto node = std::dynamic_pointer_cast<camp::kc_reception_node_t>(
      camp::make_kc_reception_node(*root_, camp::kKeyboardDevice, 2));
  ASSERT_NE(node, nullptr);
  fakes_.shell.effects.clear();
  Frame(*node, {kF5});
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], velkor::data::get_key_display_name(kF5) + " refused");
  // An empty frame lets F5 go, so 0xF4 arrives in the next one as the only key that is down.
  Frame(*node, {});
  Frame(*node, {0xF4});
  EXPECT_EQ(notices_.size(), 1u) << "0xF4 only buzzes";
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003", "se003"}));
  EXPECT_NE(node->menu(), nullptr);
  EXPECT_EQ(KEYCFG::instance().primary(2)->key, kEnter);
}

// The sign of the clear row's payload tells whether there is something to clear: positive while
// command 2 has a key, negative once it has none. The last argument of decide marks a pointer
// decision.
TEST_F(CampKeyConfigMenus, TheClearRowUnbindsOrOnlyBuzzesWhenNothingIsBound) {
  StartCamp();
  auto node = std::dynamic_pointer_cast<camp::kc_reception_node_t>(
      camp::make_kc_reception_node(*root_, camp::kKeyboardDevice, 2));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Payloads(*node), (std::vector<int64_t>{camp::kReceptionClear, camp::kReceptionCancel}));
  fakes_.shell.effects.clear();
  // Without the pointer flag the decision is dropped, so Enter stays bound; the same call with the
  // flag set then clears the key and closes the dialog.
  node->decide(nullptr, any::CAny(int64_t{camp::kReceptionClear}), Fresh(), false);
  EXPECT_EQ(KEYCFG::instance().primary(2)->key, kEnter) << "keyboard dialogs act only on pointer decisions";
  node->decide(nullptr, any::CAny(int64_t{camp::kReceptionClear}), Fresh(), true);
  EXPECT_EQ(KEYCFG::instance().primary(2)->key, 0);
  EXPECT_EQ(node->menu(), nullptr);

  // A second dialog is needed because the rows are made for the state at opening, and command 2
  // has lost its key by now.
  auto unbound = std::dynamic_pointer_cast<camp::kc_reception_node_t>(
      camp::make_kc_reception_node(*root_, camp::kKeyboardDevice, 2));
  ASSERT_NE(unbound, nullptr);
  EXPECT_EQ(Payloads(*unbound), (std::vector<int64_t>{-camp::kReceptionClear, camp::kReceptionCancel}));
  fakes_.shell.effects.clear();
  // The negative payload is the greyed form of the row. It buzzes and leaves the dialog open, so a
  // key can still be captured.
  unbound->decide(nullptr, any::CAny(int64_t{-camp::kReceptionClear}), Fresh(), true);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se003"}));
  EXPECT_NE(unbound->menu(), nullptr);
}

// A box over the dialog (the notice of a refused key) takes the keys: the capture does not listen
// until the dialog is in front again.
TEST_F(CampKeyConfigMenus, TheCaptureListensOnlyWhileItsDialogIsInFront) {
  StartCamp();
  auto node = std::dynamic_pointer_cast<camp::kc_reception_node_t>(
      camp::make_kc_reception_node(*root_, camp::kKeyboardDevice, 4));
  ASSERT_NE(node, nullptr);
  const int before = KEYCFG::instance().primary(4)->key;
  // Built after the dialog, this menu is in front of it. Nothing is sent to the menu itself; it
  // matters only by being there.
  auto over = velkor::pre_shared::make<camp_test::TestMenu>(camp::running_camp_system(), root_->path, 1);
  over->build();
  // The empty frame comes first so that Enter is a new press in the next one. Its being ignored is
  // then due to the menu in front and not to a key held since the opening.
  Frame(*node, {});
  Frame(*node, {kEnter});
  EXPECT_EQ(KEYCFG::instance().primary(4)->key, before) << "Enter answered the box over the dialog";
  EXPECT_EQ(KEYCFG::instance().primary(2)->key, kEnter);
  EXPECT_NE(node->menu(), nullptr);
  over->close();
  // Enter was down in the last frame the dialog did not listen to. This frame lets it go before Q
  // is pressed, and Q binds at once on its press, unlike space.
  Frame(*node, {});
  Frame(*node, {kKeyQ});
  EXPECT_EQ(KEYCFG::instance().primary(4)->key, kKeyQ) << "in front again, the dialog takes the key";
}

// Escape acts on its release: the frame with the key down leaves the dialog open, and the next one
// closes it with se002. It is never bound, so command 2 keeps Enter.
TEST_F(CampKeyConfigMenus, EscapeReleasedClosesTheDialog) {
  StartCamp();
  auto node = std::dynamic_pointer_cast<camp::kc_reception_node_t>(
      camp::make_kc_reception_node(*root_, camp::kKeyboardDevice, 2));
  ASSERT_NE(node, nullptr);
  fakes_.shell.effects.clear();
  Frame(*node, {0x1B});
  EXPECT_NE(node->menu(), nullptr);
  Frame(*node, {});
  EXPECT_EQ(node->menu(), nullptr);
  EXPECT_EQ(fakes_.shell.effects, (std::vector<std::string>{"se002"}));
  EXPECT_EQ(KEYCFG::instance().primary(2)->key, kEnter);
}

}  // namespace
