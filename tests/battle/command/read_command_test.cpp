/*
 * Checks how held and tapped input becomes one command per reading, with the clock moved by hand.
 * In the results kind 0 is no command, 1 a step with its direction as value, 2 standing still and
 * 3 the attack. A reading needs a poll, then the bindings sampled onto the node, then
 * read_command; the node's pass buffers presses in between. Steps are held back by the drag gate,
 * which is shared state: a time of 0 in it means not armed, and it goes back to 0 once the
 * direction is let go. The tests therefore release their keys and read once more before the next
 * case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "battle_records/battle_links.h"
#include "battle/command/command_dispatch.h"
#include "battle/command/command_state.h"
#include "battle/command/key_readers.h"
#include "battle/command/read_command.h"
#include "battle/main/main.h"
#include "data/keys/key_config.h"
#include "platform/clock/elapsed_time.h"
#include "tests/battle/command/command_input_fixture.h"

namespace read_command_test {

using namespace command_test;
using velkor::battle::command_input_t;
using velkor::battle::read_command;


class ReadCommandTest : public command_test::CommandInputTest {
 protected:
  // Nothing is buffered here, so these tests see what the live device state gives. ConfirmPassTest
  // adds the buffer.
  command_input_t Read() {
    Poll();
    velkor::battle::sample_bindings(*node_);
    return read_command(*node_, state_);
  }
  velkor::battle::command_parts_t& Parts() { return velkor::battle::command_parts(*node_); }
};

bool operator==(const command_input_t& a, const command_input_t& b) { return a.kind == b.kind && a.value == b.value; }

// The shell's "keep skipping enabled during battles" setting ("BtlSkipEnable") as the start-up
// links it, for the life of the guard.
class SkipSettingLink {
 public:
  SkipSettingLink() {
    velkor::battle::battle_links_t links;
    // The function reads the member through `this` at each call, so a test may change the setting
    // after it is linked. It also means the links must not outlive this object, which is why the
    // destructor replaces them and copying is ruled out.
    links.skip_always = [this] { return btl_skip_enable != 0; };
    velkor::battle::install_battle_links(std::move(links));
  }
  ~SkipSettingLink() { velkor::battle::install_battle_links({}); }
  SkipSettingLink(const SkipSettingLink&) = delete;
  SkipSettingLink& operator=(const SkipSettingLink&) = delete;

  int btl_skip_enable = 0;
};

TEST_F(ReadCommandTest, ConfirmAttacksAndWithAStillModifierStandsStillUnlessTheStillKeyIsBound) {
  struct {
    std::uint32_t still_key;  // binding 4's key, 0 for none
    std::vector<std::uint32_t> held;
    // With no key on binding 4, Space or Control turns confirm into standing still, but does
    // nothing alone. Once 'Q' is bound it stands still by itself, and Space no longer changes
    // confirm. The value -1 means that no direction goes with the command.
    command_input_t expected;
  } const cases[] = {
      {0, {kReturn}, {3, -1}},          {0, {kReturn, kSpace}, {2, -1}}, {0, {kReturn, kControl}, {2, -1}},
      {'Q', {kReturn, kSpace}, {3, -1}}, {'Q', {'Q'}, {2, -1}},          {0, {kSpace}, {0, -1}},
  };
  Waiting();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.still_key << " " << c.held.size());
    velkor::data::KEYCFG::instance().set_key(4, c.still_key);
    velkor::data::KEYCFG::instance().rebuild_overlaps();
    for (std::uint32_t key : c.held) Key(key, true);
    const command_input_t read = Read();
    EXPECT_EQ(read.kind, c.expected.kind);
    EXPECT_EQ(read.value, c.expected.value);
    // Releasing and polling makes the next case's confirm a new press.
    for (std::uint32_t key : c.held) Key(key, false);
    Poll();
  }
}

TEST_F(ReadCommandTest, TheStillKeyBoundOnTheKeyboardOnlyLeavesThePadsStillModifierInForce) {
  Waiting();
  UsePad();
  velkor::data::KEYCFG::instance().set_key(4, 'Q');
  velkor::data::KEYCFG::instance().rebuild_overlaps();
  Key(kReturn, true);
  Key(kSpace, true);
  // 'Q' is bound on the keyboard, so Space is no modifier there and Return attacks.
  EXPECT_EQ(Read().kind, 3);
  Key(kReturn, false);
  Key(kSpace, false);
  PadButton(SDL_CONTROLLER_BUTTON_A, true);
  PadButton(SDL_CONTROLLER_BUTTON_X, true);
  // The pad has no button bound for standing still, so X held with A keeps its meaning as the
  // modifier.
  EXPECT_EQ(Read().kind, 2);
}

TEST_F(ReadCommandTest, AHeldDirectionStepsOnlyOnceItsGatesHavePassed) {
  Waiting();
  // This rule lets every direction step as asked, which leaves the gates as the only thing that
  // can hold a step back.
  step_rule_ = [](std::int32_t direction) { return direction; };
  Key(kRight, true);
  EXPECT_EQ(Read().kind, 0);  // the first step waits 0.05 s
  Advance(0.04);
  EXPECT_EQ(Read().kind, 0);
  // The total is now 0.06 s, past the 0.05 s gate that was still closed at 0.04.
  Advance(0.02);
  const command_input_t step = Read();
  EXPECT_EQ(step.kind, 1);
  EXPECT_EQ(step.value, 2);
  // The clock has not moved since the step, so a second reading at the same time must not step
  // again, however often it is made.
  EXPECT_EQ(Read().kind, 0);  // the next one waits for a later clock reading
  Advance(0.001);
  EXPECT_EQ(Read().value, 2);
  Key(kRight, false);
  EXPECT_EQ(Read().kind, 0);
  // Letting go disarms both gates. A gate left armed would keep its old time and let the next
  // press step without waiting.
  EXPECT_EQ(velkor::battle::drag_gate().first_after, 0.0);
  EXPECT_EQ(velkor::battle::drag_gate().repeat_after, 0.0);
}

struct tap_t {
  const char* what;
  int polls_held;  // 0: pressed and released between two polls
};
// Two polls 15 ms apart and a release 15 ms later make 30 ms, which is still shorter than the 50
// ms gate.
constexpr tap_t kTaps[] = {{"an instant tap", 0}, {"a press of 30 ms", 2}};

// A direction let go before the first step's gate opened still makes its one step when it ends.
TEST_F(ReadCommandTest, ATapOfADirectionIsOneStepHoweverShort) {
  Waiting();
  step_rule_ = [](std::int32_t direction) { return direction; };
  for (const tap_t& tap : kTaps) {
    SCOPED_TRACE(tap.what);
    std::vector<command_input_t> reads;
    Key(kRight, true);
    // Both events fall before one poll, so at the poll the key is already up and the step has to
    // come from the press itself.
    if (tap.polls_held == 0) Key(kRight, false);
    reads.push_back(Read());
    for (int poll = 1; poll < tap.polls_held; ++poll) {
      Advance(0.015);
      reads.push_back(Read());
    }
    Advance(0.015);
    Key(kRight, false);
    reads.push_back(Read());
    // This last reading comes after the gate would have opened, to catch a second step arriving
    // late.
    Advance(0.1);
    reads.push_back(Read());
    const auto steps = std::count_if(reads.begin(), reads.end(), [](const command_input_t& read) {
      return read.kind == 1 && read.value == 2;
    });
    // All commands are counted besides the steps to the right, so a tap that also produced
    // something else would fail.
    const auto commands =
        std::count_if(reads.begin(), reads.end(), [](const command_input_t& read) { return read.kind != 0; });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(commands, 1);
  }
}

// The node's pass: the live presses are buffered, then the command is read. `poll` false reads
// the same device state again, as the core does when it runs a pass twice on one poll. A command
// lets the next wait open at once, as after a turn with nothing to show.
class ConfirmPassTest : public ReadCommandTest {
 protected:
  command_input_t NodePass(bool poll = true) {
    if (poll) Poll();
    velkor::battle::buffer_presses(*node_, state_);
    velkor::battle::sample_bindings(*node_);
    const command_input_t read = read_command(*node_, state_);
    // A command closes the wait and the win flow opens the next one at once. A press that was not
    // used up would therefore show as a second command in a following pass.
    if (read.kind != 0) {
      node_->command_wait = false;
      node_->run_win_flow(state_);
    }
    return read;
  }
  // The attacks over `seconds` of passes 15 ms apart.
  int AttacksOver(double seconds) {
    int attacks = 0;
    // Half a second comes to 34 passes, a full second to 67.
    for (double t = 0.0; t < seconds; t += 0.015) {
      Advance(0.015);
      attacks += NodePass().kind == 3 ? 1 : 0;
    }
    return attacks;
  }
};

TEST_F(ConfirmPassTest, ATapOfConfirmIsOneAttackHoweverShort) {
  Waiting();
  for (const tap_t& tap : kTaps) {
    SCOPED_TRACE(tap.what);
    int attacks = 0;
    Key(kReturn, true);
    if (tap.polls_held == 0) Key(kReturn, false);
    attacks += NodePass().kind == 3 ? 1 : 0;
    // The device state is the same as in the pass before, so the press still looks new. It has
    // already been answered and must not attack again.
    attacks += NodePass(false).kind == 3 ? 1 : 0;
    for (int poll = 1; poll < tap.polls_held; ++poll) {
      Advance(0.015);
      attacks += NodePass().kind == 3 ? 1 : 0;
    }
    Advance(0.015);
    Key(kReturn, false);
    attacks += NodePass().kind == 3 ? 1 : 0;
    // Half a second is longer than the 0.3 s for which a buffered press may be replayed, so a
    // leftover copy of the tap would show up here.
    attacks += AttacksOver(0.5);
    EXPECT_EQ(attacks, 1);
  }
}

TEST_F(ConfirmPassTest, AHeldConfirmKeyKeepsAttacking) {
  Waiting();
  Key(kReturn, true);
  EXPECT_EQ(NodePass().kind, 3);
  // The key is held throughout, so these attacks come without a new press.
  EXPECT_GT(AttacksOver(1.0), 2);
  Key(kReturn, false);
  // This pass takes in the release and its result is not counted; from then on nothing may attack.
  NodePass();
  EXPECT_EQ(AttacksOver(0.5), 0);
}

// Under the turn lock a tap turns the player: it is no step, then or later.
TEST_F(ReadCommandTest, ATapUnderTheTurnLockLeavesNoStepBehind) {
  Waiting();
  step_rule_ = [](std::int32_t direction) { return direction; };
  Key(kRight, true);
  EXPECT_EQ(Read().kind, 0);
  Key(kTab, true);  // the turn lock
  // The lock goes down and the direction up in the same poll. Without the lock this release would
  // give the tap its one step.
  Key(kRight, false);
  EXPECT_EQ(Read().kind, 0);
  Key(kTab, false);
  Advance(0.015);
  // The lock is gone again, so a step that had only been postponed would come out here.
  EXPECT_EQ(Read().kind, 0);
}

TEST_F(ReadCommandTest, TheFirstStepWaitsFiveFrameTimesWhileSkipIsHeldUnlessTheSettingKeepsSkipping) {
  Waiting();
  SkipSettingLink setting;
  step_rule_ = [](std::int32_t direction) { return direction; };
  constexpr double kFrame = 0.02;
  state_.dt = kFrame;
  struct {
    bool skip_held;  // the skip binding, Control by default
    int btl_skip_enable;
    double factor;
  } const cases[] = {{true, 0, 5.0}, {false, 0, 1.0}, {true, 1, 1.0}, {false, 1, 1.0}};
  // With a frame of 0.02 s the plain gate opens after 0.05 + 0.02 = 0.07 s. Skip held with the
  // setting off makes it 0.05 + 5 * 0.02 = 0.15 s. The setting takes the longer wait away even
  // while skip is held.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skip_held << " " << c.btl_skip_enable);
    setting.btl_skip_enable = c.btl_skip_enable;
    if (c.skip_held) Key(kControl, true);
    Key(kRight, true);
    const double now = velkor::battle::main_clock();
    EXPECT_EQ(Read().kind, 0);
    // The doubles are compared exactly, so the terms are added in a fixed order; another order
    // could differ in the last bit.
    EXPECT_EQ(velkor::battle::drag_gate().first_after, now + 0.05 + c.factor * kFrame);
    // This is 0.075 s, which lies between the two gates of 0.07 and 0.15 s.
    Advance(0.05 + kFrame + 0.005);  // past the plain gate only
    EXPECT_EQ(Read().kind, c.factor == 1.0 ? 1 : 0);
    if (c.factor != 1.0) {
      // Another 0.08 s makes 0.155 s in total, just past the long gate.
      Advance(c.factor * kFrame - kFrame);
      EXPECT_EQ(Read().kind, 1);
    }
    Key(kRight, false);
    Key(kControl, false);
    Read();
    // An ASSERT, since a gate still armed would keep its old time and make the next case
    // meaningless.
    ASSERT_EQ(velkor::battle::drag_gate().first_after, 0.0);
  }
}

TEST_F(ReadCommandTest, ARepeatGateComputedAsZeroIsTheSmallestNormalDoubleAndStaysArmed) {
  Waiting();
  platform::clock::ProcessClock().restart();  // the test clock reads 0 from here
  ASSERT_EQ(velkor::battle::main_clock(), 0.0);
  velkor::battle::note_step(*node_, state_);  // no skip held: the gate is the clock itself
  const double smallest = 2.2250738585072014e-308;
  ASSERT_EQ(smallest, std::numeric_limits<double>::min());
  // A stored 0 would read as not armed, and the second call below would then move the gate to 0.5.
  // The smallest normal double keeps it armed and still lies before any later clock reading.
  EXPECT_EQ(velkor::battle::drag_gate().repeat_after, smallest);
  Advance(0.5);
  velkor::battle::note_step(*node_, state_);
  EXPECT_EQ(velkor::battle::drag_gate().repeat_after, smallest) << "an armed gate is not moved";
}

TEST_F(ReadCommandTest, TheDiagonalLockStepsOnlyDiagonallyAndKeepsNoGuideOtherwise) {
  Waiting();
  step_rule_ = [](std::int32_t direction) { return direction; };
  Key(kShift, true);
  Key(kRight, true);
  Read();
  Advance(0.1);
  // The gate has passed, so it is the lock alone that refuses the straight direction 2. Nor may
  // the refused direction be kept as a guide.
  EXPECT_EQ(Read().kind, 0);
  EXPECT_EQ(velkor::battle::kept_guide(Parts()), nullptr);
  // Right and up together make direction 1, a diagonal. It steps at once because the wait already
  // served for the held key is not started again.
  Key(kUp, true);
  const command_input_t step = Read();
  EXPECT_EQ(step.kind, 1);
  EXPECT_EQ(step.value, 1);
}

TEST_F(ReadCommandTest, ADirectionThatCannotStepStandsStillAgainstABlockerOrIsKeptAsAGuide) {
  Waiting();
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(0x21000002, 1, 50.0f, 0x02)));
  // The blocker stands directly to the right of the player, and no step_rule_ is set that would
  // let a direction through.
  auto blocker = battle_test::MakeUnit(system_, *infos_.back(), {4, 1}, *system_->next_serial);
  system_->units[blocker->serial] = blocker;
  Key(kRight, true);
  Read();
  Advance(0.1);
  const command_input_t still = Read();
  EXPECT_EQ(still.kind, 2);
  // Unlike standing still by confirm, which carries -1, this command carries the direction toward
  // the blocker.
  EXPECT_EQ(still.value, 2);
  Key(kRight, false);
  // The release has to be read so that the gate is disarmed before the other direction begins.
  Read();

  Key(kLeft, true);
  Read();
  Advance(0.1);
  EXPECT_EQ(Read().kind, 0);
  ASSERT_NE(velkor::battle::kept_guide(Parts()), nullptr);
  // Nothing stands on the left, so there is no command; the direction 6 is remembered as a guide
  // instead.
  EXPECT_EQ(velkor::battle::kept_guide(Parts())->direction8, 6);
}

TEST_F(ReadCommandTest, HoldingTheButtonRepeatsOnlyTheCommandItBeganWith) {
  Waiting();
  node_->pick->usable = true;
  auto& marker = Parts().marker;
  // The marker is filled in by hand as if the pointer were on the player, so no hover search is
  // involved.
  marker.valid = true;
  marker.on_player = true;
  struct {
    std::int32_t last;
    bool right;
    std::int32_t kind;
  } const cases[] = {{0, false, 2}, {2, false, 2}, {1, false, 0}, {3, false, 0},
                     {0, true, 3},  {3, true, 3},  {2, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.last << " " << c.right);
    Mouse(platform::win::WM_LBUTTONDOWN);
    if (c.right) Mouse(platform::win::WM_RBUTTONDOWN);
    node_->last_command = c.last;
    EXPECT_EQ(Read().kind, c.kind);
    Mouse(platform::win::WM_LBUTTONUP);
    Mouse(platform::win::WM_RBUTTONUP);
    Read();
    // Releasing the buttons forgets the last command; otherwise it would go on limiting what the
    // next press may do.
    EXPECT_EQ(node_->last_command, 0);
  }
}

TEST_F(ReadCommandTest, HoldingTheButtonOnACellStepsAtTheHoldGate) {
  Waiting();
  step_rule_ = [](std::int32_t direction) { return direction; };
  node_->pick->usable = true;
  node_->pick->dir = 4;
  Mouse(platform::win::WM_LBUTTONDOWN);
  // A new press on a cell steps at once; only the repeats have to wait.
  const command_input_t step = Read();
  EXPECT_EQ(step.kind, 1);
  EXPECT_EQ(step.value, 4);
  // The last command is set by hand here: after a step the hold may go on stepping, while after an
  // attack, 3, it stays silent even past the gate.
  node_->last_command = 1;
  EXPECT_EQ(Read().kind, 0);  // the hold waits 0.05 s
  Advance(0.06);
  EXPECT_EQ(Read().value, 4);
  node_->last_command = 3;
  Advance(0.1);
  EXPECT_EQ(Read().kind, 0);
}

TEST_F(ReadCommandTest, FacingTheNearestTargetTakesTheFirstClockwiseUnlessAllEightAreTaken) {
  Waiting();
  player_->dir = 0;
  std::map<std::int32_t, std::shared_ptr<velkor::battle::unit::unit_t>> around;
  velkor::battle::install_facing_search(
      [&](velkor::battle::unit::unit_t&, std::int32_t relation, std::int32_t direction,
          const velkor::battle::sight_context_t&, bool) -> std::shared_ptr<velkor::battle::unit::unit_t> {
        const auto found = around.find(direction);
        // Only relation 8 finds a unit, so a search made with any other relation would come back
        // empty.
        return relation == 8 && found != around.end() ? found->second : nullptr;
      });
  auto unit_at = [&](velkor::battle::grid_point_t cell) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(battle_test::UnitInfo(0x21000003)));
    return battle_test::MakeUnit(system_, *infos_.back(), cell, *system_->next_serial);
  };
  around[6] = unit_at({0, 1});
  // Both units are three cells away, so distance cannot decide. Clockwise from facing 0, direction
  // 3 comes before 6.
  around[3] = unit_at({6, 4});
  node_->face_request[0] = true;
  EXPECT_EQ(velkor::battle::read_facing(*node_, state_).direction, 3);

  // With all eight directions taken the order no longer decides. Seven units stand at {7, 3} and
  // the one in direction 5 is adjacent, so the nearest wins although direction 0 comes first.
  for (std::int32_t direction = 0; direction < 8; ++direction) around[direction] = unit_at({7, 3});
  around[5] = unit_at({2, 2});  // next to the cell south-west of the player
  node_->face_request[0] = true;
  EXPECT_EQ(velkor::battle::read_facing(*node_, state_).direction, 5);
  // The search refers to the local map, so it must be taken out before the map is gone.
  velkor::battle::install_facing_search({});
}

TEST_F(ReadCommandTest, AHeldStickTurnsOnlyATenthOfASecondAfterTheLastStep) {
  Waiting();
  velkor::input_info::direction_state_t held;
  held.direction8 = 3;
  held.event = velkor::input_info::kEventHeld;
  node_->step_time = velkor::battle::main_clock();
  // The step was made at this very moment, so a held direction is ignored; a new press just below
  // is accepted at the same time.
  EXPECT_EQ(velkor::battle::gesture_direction(*node_, held, false), -1);
  held.event = velkor::input_info::kEventPressed;
  EXPECT_EQ(velkor::battle::gesture_direction(*node_, held, false), 3);
  held.event = velkor::input_info::kEventHeld;
  Advance(0.11);
  EXPECT_EQ(velkor::battle::gesture_direction(*node_, held, false), 3);
  node_->diagonal_held = true;
  held.direction8 = 2;
  // With the diagonal lock held, the straight direction 2 is refused, and passing true as the last
  // argument lets it through.
  EXPECT_EQ(velkor::battle::gesture_direction(*node_, held, false), -1);
  EXPECT_EQ(velkor::battle::gesture_direction(*node_, held, true), 2);
}

}  // namespace read_command_test
