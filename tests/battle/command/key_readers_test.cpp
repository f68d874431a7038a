/*
 * Feeds keyboard, mouse and pad events through the device poll and checks what the key readers,
 * the press buffer and the node's pass make of them. An event counts once Poll has taken it in,
 * while Pass needs no Poll before it. Most readers answer to a new press and stay silent while the
 * key is held, so the tests release and poll again before the next case. A press made too early
 * waits in a slot on the node and is replayed when the command wait opens, if it is still fresh.
 * Key bindings, game variables and the menu maker belong to the process, not to the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/command/command_actions.h"
#include "battle/command/key_readers.h"
#include "battle/command/read_command.h"
#include "battle/main/main.h"
#include "data/keys/key_config.h"
#include "data/sections/game_variables.h"
#include "tests/battle/command/command_input_fixture.h"
#include "tests/battle/lasting_node.h"

namespace key_readers_test {

using namespace command_test;
using velkor::battle::key_press_t;
using velkor::battle::main_t;

TEST(ReplayRuleTest, APressCountsUpToThreeTenthsOfASecondAndTheSlotEmptiesEitherWay) {
  struct {
    double now;
    // The limit itself still counts: the slot's time is 0.0, so the age equals `now` exactly and
    // 0.3 is compared without rounding. A negative age, from a clock reading before the press,
    // counts as well because there is no lower limit.
    bool counts;
  } const cases[] = {{0.25, true}, {0.3, true}, {0.30000001, false}, {0.35, false}, {-0.1, true}};
  for (const auto& c : cases) {
    // The members are time, value, pressed and second; `second` comes back as `shared` in the
    // replayed press.
    main_t::buffered_t slot{0.0, 7, true, true};
    const key_press_t press = velkor::battle::replay_press(slot, c.now);
    SCOPED_TRACE(c.now);
    EXPECT_EQ(press.pressed, c.counts);
    EXPECT_EQ(press.value, c.counts ? 7 : 0);
    EXPECT_EQ(press.shared, c.counts);
    // The slot is emptied for a rejected press too, so an old press cannot linger and be judged
    // again later.
    EXPECT_FALSE(slot.pressed);
    EXPECT_EQ(slot.value, 0);
    EXPECT_FALSE(slot.second);
    EXPECT_EQ(slot.time, 0.0);
  }
}

using KeyReadersTest = command_test::CommandInputTest;

// Confirm pressed while the turn still plays, then the command wait opening `age` seconds later.
TEST_F(KeyReadersTest, AConfirmPressMadeWhileTheTurnPlaysIsReplayedOnlyWithinTheWindow) {
  struct {
    double age;
    // The two ages lie on either side of the 0.3 s limit: 0.25 gives the attack, kind 3, and 0.35
    // gives no command.
    std::int32_t kind;
  } const cases[] = {{0.25, 3}, {0.35, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    // The player is added once and kept, while each case gets a new node with empty slots.
    if (!player_) player_ = AddPlayer({3, 1});
    MakeNode();
    Settle();
    // Something still playing keeps the command wait closed, so the press has to go into the
    // buffer instead of being read as a command.
    system_->view->first_driver().push(std::make_shared<battle_test::LastingNode>(2));  // still playing
    Key(kReturn, true);
    Pass();
    ASSERT_FALSE(node_->command_wait);
    ASSERT_TRUE(node_->input_buffered);
    ASSERT_TRUE(node_->buffered_key_a.pressed);
    // The key is let go before the wait opens. A key still held would give the attack by itself,
    // and the case could not tell a replay from a live press.
    Key(kReturn, false);
    Poll();
    Advance(c.age);
    Drain();
    node_->run_win_flow(state_);
    ASSERT_TRUE(node_->command_wait);
    EXPECT_EQ(velkor::battle::read_command(*node_, state_).kind, c.kind);
    // The slot is empty in both cases, whether its press became the attack or was too old.
    EXPECT_FALSE(node_->buffered_key_a.pressed);
  }
}

TEST_F(KeyReadersTest, AMessageBoxClearsEveryBufferedPress) {
  Waiting();
  // The slots are stamped with the current time, so their age cannot be the reason they are
  // cleared.
  node_->buffered_key_b = {velkor::battle::main_clock(), 0, true, false};
  node_->buffered_shortcut = {velkor::battle::main_clock(), 4, true, false};
  node_->buffered_click = {velkor::battle::main_clock(), 9, true, false};
  node_->input_buffered = true;
  // The node's list holds boxes weakly, so this local pointer is what keeps the box open during
  // the pass.
  const auto box = std::make_shared<int>(0);
  node_->message_boxes.push_back(box);
  Pass();
  EXPECT_FALSE(node_->input_buffered);
  EXPECT_FALSE(node_->buffered_key_b.pressed);
  EXPECT_EQ(node_->buffered_shortcut.value, 0);
  // An empty click slot holds -1 and not 0, because the value is a cell index and 0 is a real
  // cell. Shortcut slots count from 1, so there 0 can mean none.
  EXPECT_EQ(node_->buffered_click.value, -1);
}

TEST_F(KeyReadersTest, ARightClickOnTheScreenIsTheMenuKeyAndOneStartedOffScreenIsNot) {
  Waiting();
  node_->pick->usable = true;
  Mouse(platform::win::WM_RBUTTONDOWN);
  Poll();
  // Pressing the button only arms the latch; the menu key is reported on release.
  EXPECT_FALSE(velkor::battle::read_menu_key(*node_, state_, true).pressed);
  EXPECT_TRUE(node_->menu_latch);
  Mouse(platform::win::WM_RBUTTONUP);
  Poll();
  EXPECT_TRUE(velkor::battle::read_menu_key(*node_, state_, true).pressed);
  EXPECT_FALSE(node_->menu_latch);

  // With the pointer off the usable screen the press sets no latch, so the release has nothing to
  // complete even though the pointer is usable again by then.
  node_->pick->usable = false;
  Mouse(platform::win::WM_RBUTTONDOWN);
  Poll();
  EXPECT_FALSE(velkor::battle::read_menu_key(*node_, state_, true).pressed);
  node_->pick->usable = true;
  Mouse(platform::win::WM_RBUTTONUP);
  Poll();
  EXPECT_FALSE(velkor::battle::read_menu_key(*node_, state_, true).pressed);
}

TEST_F(KeyReadersTest, EscapeOpensTheMenuWithoutAKeyButNotUnderTheTurnLock) {
  Waiting();
  // Key 0 leaves binding 7 without a key, so Escape must work by itself. The overlaps are rebuilt
  // after each change of a binding.
  velkor::data::KEYCFG::instance().set_key(7, 0);
  velkor::data::KEYCFG::instance().rebuild_overlaps();
  Key(kEscape, true);
  Poll();
  EXPECT_TRUE(velkor::battle::read_menu_key(*node_, state_, true).pressed);
  Key(kEscape, false);
  Poll();
  EXPECT_FALSE(velkor::battle::read_menu_key(*node_, state_, true).pressed);
  // The next Escape is a new press after a release, so the lock alone explains why nothing is
  // reported.
  node_->turn_lock_held = true;
  Key(kEscape, true);
  Poll();
  EXPECT_FALSE(velkor::battle::read_menu_key(*node_, state_, true).pressed);
}

TEST_F(KeyReadersTest, TheCommandKeysGiveTheirIdsAndTheNumberKeysTheirSlots) {
  Waiting();
  Key(kDelete, true);
  // Both keys go down in one poll, and each reader finds its own without using up the other's. The
  // '0' key is slot 10, which leaves 0 free to mean no slot.
  Key('0', true);
  Poll();
  const key_press_t command = velkor::battle::read_command_key(*node_, state_, true);
  EXPECT_TRUE(command.pressed);
  EXPECT_EQ(command.value, 0x10000051);
  const key_press_t slot = velkor::battle::read_shortcut(*node_, state_, true);
  EXPECT_EQ(slot.value, 10);
  Poll();  // held, not pressed again
  EXPECT_FALSE(velkor::battle::read_command_key(*node_, state_, true).pressed);
  EXPECT_FALSE(velkor::battle::read_shortcut(*node_, state_, true).pressed);
}

TEST_F(KeyReadersTest, PadButtonsUnderOneTriggerAreTheShortcutSlots) {
  Waiting();
  UsePad();
  struct {
    bool left;
    bool right;
    std::vector<SDL_GameControllerButton> buttons;
    // The trigger chooses the set of slots and the buttons the slot within it. With no trigger or
    // with both held there is no slot, and a pair of buttons still gives a single slot.
    std::int32_t slot;
  } const cases[] = {
      {true, false, {SDL_CONTROLLER_BUTTON_B}, 2},
      {false, true, {SDL_CONTROLLER_BUTTON_A}, 6},
      {false, true, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, 10},
      {true, false, {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_X}, 3},
      {false, false, {SDL_CONTROLLER_BUTTON_B}, 0},
      {true, true, {SDL_CONTROLLER_BUTTON_B}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    // The trigger is polled first, so it is already held when the button press arrives.
    PadTriggers(c.left, c.right);
    Poll();
    for (const SDL_GameControllerButton button : c.buttons) PadButton(button, true);
    Poll();
    EXPECT_EQ(velkor::battle::read_shortcut(*node_, state_, true).value, c.slot);
    Poll();  // still held: no new press
    EXPECT_EQ(velkor::battle::read_shortcut(*node_, state_, true).value, 0);
    for (const SDL_GameControllerButton button : c.buttons) PadButton(button, false);
    // Everything is let go and polled, so the next case begins with new presses.
    PadTriggers(false, false);
    Poll();
  }
}

TEST_F(KeyReadersTest, AShortcutKeyOpensTheMenuOfItsSlotThroughTheNodesPass) {
  Waiting();
  std::vector<std::pair<std::int32_t, std::int32_t>> asked;
  // The node keeps only a weak link to the menu, so this pointer has to outlive the checks at the
  // end.
  const auto menu = std::make_shared<int>(0);
  velkor::battle::install_camp_menu_maker(
      [&](const std::shared_ptr<velkor::data::io_t>&, std::int32_t kind, std::int32_t argument) -> std::shared_ptr<void> {
        asked.emplace_back(kind, argument);
        return menu;
      });
  Key('3', true);
  Pass();
  // The maker captures locals by reference, so it is removed before they go away, and ahead of the
  // ASSERTs, since a failing one would leave the test early.
  velkor::battle::install_camp_menu_maker({});
  ASSERT_EQ(asked.size(), 1u);
  // The menu's argument counts from zero: the '3' key is slot 3 and arrives as 2.
  EXPECT_EQ(asked[0], std::make_pair(10, 2));
  ASSERT_FALSE(node_->message_boxes.empty());
  EXPECT_EQ(node_->message_boxes.back().lock(), menu);
  EXPECT_TRUE(node_->swallow_repeat);
}

TEST_F(KeyReadersTest, TheRadarKeysCycleTheModeStoredInVariableFive) {
  // The variables are shared by the whole process, so they are saved here and put back at the end.
  const std::vector<std::int32_t> saved = velkor::data::ivalues();
  struct {
    bool stored;
    std::int32_t mode;
    std::uint32_t key;
    // End steps forward and Home back through 1 to 3, wrapping at both ends: End takes 3 to 1,
    // Home takes 1 to 3. A missing or zero variable gives 3 on End, the same as a step on from 2.
    std::int32_t expected;
  } const cases[] = {{false, 0, kEnd, 3}, {true, 0, kEnd, 3}, {true, 1, kHome, 3},
                     {true, 3, kEnd, 1},  {true, 2, kHome, 1}, {true, 3, kHome, 2}};
  Waiting();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.key);
    velkor::data::ivalues().clear();
    // Eight entries make index 5 exist; the case without a stored value leaves the list empty to
    // cover a missing variable.
    if (c.stored) velkor::data::ivalues().assign(8, 0);
    if (c.stored) velkor::data::ivalues()[5] = c.mode;
    Key(c.key, true);
    Pass();
    Key(c.key, false);
    Poll();
    EXPECT_EQ(velkor::data::get_signed(5), c.expected);
    EXPECT_EQ(View().radar_mode(), c.expected);
    node_->run_win_flow(state_);
  }
  velkor::data::ivalues() = saved;
}

TEST_F(KeyReadersTest, TheWheelAndTheLogKeysOpenTheLogHistoryOneStepAtATime) {
  Waiting();
  // The wheel distance sits in the high word of the parameter, and one notch is 120. This is three
  // notches in one message, yet it must scroll the log by one step.
  Mouse(platform::win::WM_MOUSEWHEEL, static_cast<platform::win::WPARAM>(360) << 16);
  Pass();
  // An open box clears buffered presses, so the list is emptied before the next key is tried.
  node_->message_boxes.clear();
  node_->run_win_flow(state_);
  Key(kPrior, true);
  Pass();
  std::vector<double> scrolls;
  for (const auto& command : View().play_log)
    if (command.operation == "log_history") scrolls.push_back(command.numbers.at(0));
  EXPECT_EQ(scrolls, (std::vector<double>{-1.0, -1.0}));
}

}  // namespace key_readers_test
