// The key configuration's default table, its overlap entries and the per-frame binding tests
// driven by key messages and a virtual controller.
#include "data/keys/key_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/data/key_input_fixture.h"

using velkor::data::KEYCFG;

namespace {

// The mask's two members are keyboard, then pad. A device switched off here is not read, yet a
// forced trigger still fires under kNone.
constexpr KEYCFG::device_mask_t kBoth{true, true};
constexpr KEYCFG::device_mask_t kNone{false, false};

KEYCFG Defaults() {
  KEYCFG config;
  config.set_defaults();
  return config;
}

// Command 6 has a record in both groups and this returns only the primary one, so a test of its
// other record must call secondary(6) itself. The pointer is not checked: a number without a
// record, such as 110, must not be passed.
KEYCFG::overlapable_t& Record(KEYCFG& config, int command) {
  return command <= 6 ? *config.primary(command) : *config.secondary(command);
}

TEST(KeyConfigDefaults, TableOfKeysAndPadButtons) {
  KEYCFG config = Defaults();
  struct Case {
    int command;
    bool primary;
    uint8_t key;
    int8_t pad;  // button + 1
  } cases[] = {
      {1, true, 0xA2, 2},    {2, true, 0x0D, 1},    {3, true, 0x20, 3},    {4, true, 0, 0},
      {5, true, 0xA0, 5},    {6, true, 0x09, 4},    {6, false, 0x09, 4},   {7, false, 0x20, 3},
      {8, false, 0x24, 0},   {9, false, 0x23, 6},   {10, false, 0x21, 7},  {11, false, 0x22, 0},
      {12, false, 0x2D, 0},  {13, false, 0x2E, 0},  {14, false, 0, 0},     {100, false, '1', 0},
      {105, false, '6', 0},  {108, false, '9', 0},  {109, false, '0', 0},
  };
  for (const Case& c : cases) {
    const KEYCFG::overlapable_t* record = c.primary ? config.primary(c.command) : config.secondary(c.command);
    // ASSERT ends the test here, because the lines below dereference the record.
    ASSERT_NE(record, nullptr) << c.command;
    EXPECT_EQ(record->key, c.key) << c.command;
    EXPECT_EQ(record->pad_button, c.pad) << c.command;
    EXPECT_EQ(record->reserved[0] | record->reserved[1], 0) << c.command;
  }
  // Indexed by command - 50: the four arrow keys belong to 50-53, while 54-57 start unbound and
  // read as 0.
  const uint8_t directions[] = {0x25, 0x26, 0x27, 0x28, 0, 0, 0, 0};
  for (int command = 50; command <= 57; ++command) {
    EXPECT_EQ(config.direction_key(command), directions[command - 50]);
  }
  // A number outside a group gives a null record, but direction_key returns a plain key code, so
  // 58 gives 0 just like an unbound direction.
  EXPECT_EQ(config.primary(7), nullptr);
  EXPECT_EQ(config.secondary(5), nullptr);
  EXPECT_EQ(config.secondary(110), nullptr);
  EXPECT_EQ(config.direction_key(58), 0);

  // Only SPACE and button 2 are shared, by 3 and 7; the two records of 6 are never linked.
  for (int command : {1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 100, 109}) {
    EXPECT_TRUE(Record(config, command).keyboard_overlaps.empty()) << command;
    EXPECT_TRUE(Record(config, command).pad_overlaps.empty()) << command;
  }
  // Record() returned the primary record for 6 in the loop above, so the secondary one is checked
  // here.
  EXPECT_TRUE(config.secondary(6)->keyboard_overlaps.empty());
  const KEYCFG::overlapable_t& three = *config.primary(3);
  const KEYCFG::overlapable_t& seven = *config.secondary(7);
  ASSERT_EQ(three.keyboard_overlaps.size(), 1u);
  ASSERT_EQ(seven.keyboard_overlaps.size(), 1u);
  // These are shared pointers, so equality means one and the same entry, not two with equal
  // contents. A state set through command 3 is therefore seen by command 7.
  EXPECT_EQ(three.keyboard_overlaps[0], seven.keyboard_overlaps[0]);
  EXPECT_EQ(three.keyboard_overlaps[0]->code, 0x20);
  ASSERT_EQ(three.pad_overlaps.size(), 1u);
  EXPECT_EQ(three.pad_overlaps[0], seven.pad_overlaps[0]);
  // The entry's code is the stored pad byte, so button 2 appears as 3.
  EXPECT_EQ(three.pad_overlaps[0]->code, 3);
}

TEST(KeyConfigDefaults, EmptyConfigurationHasNoBindingAndBindingValuesPackFourBytes) {
  KEYCFG config;
  for (int command : {1, 6, 14, 100, 109}) EXPECT_EQ(Record(config, command).value(), 0u);
  for (int command = 50; command <= 57; ++command) EXPECT_EQ(config.direction_key(command), 0);

  KEYCFG::overlapable_t record;
  // The key is the lowest byte, then the pad byte, then the two reserved bytes: 0x04038A41 splits
  // into 0x41, 0x8A, 3 and 4.
  record.set_value(0x04038A41u);
  EXPECT_EQ(record.key, 0x41);
  // pad_button is signed, so 0x8A is held as -118. Without the cast the comparison would be with
  // 138 and fail.
  EXPECT_EQ(record.pad_button, static_cast<int8_t>(0x8A));
  EXPECT_EQ(record.code(2), 0x8A);  // the pad byte reads unsigned
  // Kind 1 is the keyboard and kind 2 the pad; kind 3 has no code, which is reported as -1.
  EXPECT_EQ(record.code(3), -1);
  EXPECT_EQ(record.reserved[0], 3);
  EXPECT_EQ(record.reserved[1], 4);
  EXPECT_EQ(record.value(), 0x04038A41u);
}

// One poll per frame; each frame's operations run in order on the default configuration and
// the fired commands are written as "<frame>:<command>" with "s" when shared.
class KeyConfigTests : public key_test::KeyInputTest {
 protected:
  enum Op { kTrigger, kTriggerMasked, kForced, kHeldMasked, kPressed };
  struct Poll {
    Op op;
    int command;
  };
  // The key events of a step all arrive before its single poll. The order of the polls matters,
  // because commands that share a key also share its state.
  struct FrameStep {
    std::vector<std::pair<uint32_t, bool>> keys;
    std::vector<Poll> polls;
  };

  // Each run gets a new configuration, so no overlap state passes from one case to the next. The
  // keys are not reset: one left down at the end of a case, like the right Shift, is still down in
  // later cases of the same test.
  std::string Run(const std::vector<FrameStep>& frames) {
    KEYCFG config = Defaults();
    std::string fired;
    for (size_t frame = 0; frame < frames.size(); ++frame) {
      for (const auto& [key, down] : frames[frame].keys) Key(key, down);
      DIApplication::Poll();
      for (const Poll& poll : frames[frame].polls) {
        KEYCFG::overlapable_t& record = Record(config, poll.command);
        KEYCFG::test_result_t result;
        switch (poll.op) {
          case kTrigger: result = record.trigger(kBoth, false); break;
          case kTriggerMasked: result = record.trigger(kNone, false); break;
          case kForced: result = record.trigger(kNone, true); break;
          // held and pressed return only a bool, so shared keeps its default and no "s" is written
          // for them. This call is polled for its side effect on the shared entry.
          case kHeldMasked: result.fired = record.held(kNone, false); break;
          case kPressed: result.fired = record.pressed(kBoth); break;
        }
        if (result.fired) {
          fired += std::to_string(frame) + ":" + std::to_string(poll.command) + (result.shared ? "s " : " ");
        }
      }
    }
    return fired;
  }
};

// A shared key cannot fire on its press, since that press may belong to either command. The press
// arms the common entry and the release fires it: SPACE down in frame 0 and up in frame 2 gives
// "2:3s ". Firing returns the entry to idle, so command 7, polled after 3 in the same frame, finds
// nothing left. A suppressed entry is cleared by the release without firing.
TEST_F(KeyConfigTests, KeyboardCasesFireOnPressOrOnTheSharedKeysRelease) {
  constexpr uint32_t kSpace = 0x20, kReturn = 0x0D, kRightShift = 0xA1;
  const std::vector<Poll> three{{kTrigger, 3}};
  const std::vector<Poll> three_then_seven{{kTrigger, 3}, {kTrigger, 7}};
  struct Case {
    const char* name;
    std::vector<FrameStep> frames;
    const char* fired;
  } cases[] = {
      {"an unshared key fires once, on its press",
       {{{{kReturn, true}}, {{kTrigger, 2}}}, {{}, {{kTrigger, 2}}}, {{{kReturn, false}}, {{kTrigger, 2}}}},
       "0:2 "},
      {"SPACE polled as command 3 fires on the release, shared",
       {{{{kSpace, true}}, three}, {{}, three}, {{{kSpace, false}}, three}, {{}, three}},
       "2:3s "},
      {"the first command polled at the release takes the shared key",
       {{{{kSpace, true}}, three_then_seven}, {{{kSpace, false}}, three_then_seven}},
       "1:3s "},
      {"a hold query of 7 on a masked device suppresses the key: the release fires nothing",
       {{{{kSpace, true}}, three},
        {{}, {{kHeldMasked, 7}, {kTrigger, 3}}},
        {{{kSpace, false}}, three},
        {{}, three}},
       ""},
      {"a shared key pressed while its command was not polled does not arm it",
       {{{{kSpace, true}}, {}}, {{{kSpace, false}}, three}},
       ""},
      {"the right Shift fires the left Shift's command",
       {{{{kRightShift, true}}, {{kTrigger, 5}}}},
       "0:5 "},
      {"a masked keyboard fires nothing and a forced trigger fires without a key",
       {{{{kReturn, true}}, {{kTriggerMasked, 2}, {kForced, 4}}}},
       "0:4 "},
      {"a forced trigger disarms the shared key",
       {{{{kSpace, true}}, three}, {{}, {{kForced, 7}}}, {{{kSpace, false}}, three}},
       "1:7 "},
      {"pressed knows no overlaps: the shared key is pressed for 7 at once",
       {{{{kSpace, true}}, {{kPressed, 7}}}, {{}, {{kPressed, 7}}}},
       "0:7 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.frames), c.fired) << c.name;
}

TEST_F(KeyConfigTests, SharedPadButtonFiresOnReleaseAndTriggersTurnThePadOff) {
  UseController();
  KEYCFG config = Defaults();
  KEYCFG::overlapable_t& three = *config.primary(3);  // X, shared with 7

  // The virtual button only changes the device; the configuration sees it after the poll in
  // Frame().
  PadButton(SDL_CONTROLLER_BUTTON_X, true);
  Frame();
  EXPECT_FALSE(three.trigger(kBoth, false).fired);
  EXPECT_EQ(three.pad_overlaps[0]->state, KEYCFG::kArmed);
  // X is still down, so this frame brings neither a press nor a release and the entry stays armed.
  Frame();
  EXPECT_FALSE(three.trigger(kBoth, false).fired);
  PadButton(SDL_CONTROLLER_BUTTON_X, false);
  Frame();
  const KEYCFG::test_result_t released = three.trigger(kBoth, false);
  EXPECT_TRUE(released.fired);
  EXPECT_TRUE(released.shared);
  EXPECT_EQ(three.pad_overlaps[0]->state, KEYCFG::kIdle);

  // B is command 1's own button: it fires on the press, unless a trigger is held.
  EXPECT_EQ(KEYCFG::device_mask_t::make(true).pad, true);
  PadTrigger(true);
  PadButton(SDL_CONTROLLER_BUTTON_B, true);
  Frame();
  // The mask must be made after the poll, because make reads the trigger's current state to decide
  // whether the pad counts.
  const KEYCFG::device_mask_t mask = KEYCFG::device_mask_t::make(true);
  EXPECT_TRUE(mask.keyboard);
  EXPECT_FALSE(mask.pad);
  EXPECT_FALSE(config.primary(1)->trigger(mask, false).fired);
  EXPECT_FALSE(KEYCFG::device_mask_t::make(false).keyboard);
  // B has to be seen up for one poll; otherwise it would still count as held and the next press
  // would not be a new one.
  PadTrigger(false);
  PadButton(SDL_CONTROLLER_BUTTON_B, false);
  Frame();
  PadButton(SDL_CONTROLLER_BUTTON_B, true);
  Frame();
  EXPECT_TRUE(config.primary(1)->trigger(KEYCFG::device_mask_t::make(true), false).fired);
  // Kind 2 asks the pad, where B is down; kind 1 asks the keyboard, where command 1's key is up.
  EXPECT_TRUE(config.primary(1)->held(2, kBoth, false));
  EXPECT_FALSE(config.primary(1)->held(1, kBoth, false));
}

TEST_F(KeyConfigTests, HoldQueriesRefreshAndStatesOfTheSharedEntry) {
  KEYCFG config = Defaults();
  KEYCFG::overlapable_t& three = *config.primary(3);
  KEYCFG::overlapable_t& seven = *config.secondary(7);
  const std::shared_ptr<KEYCFG::overlap_t> space = three.keyboard_overlaps[0];

  Frame({{0x20, true}});
  EXPECT_TRUE(seven.held(kBoth, false));
  EXPECT_TRUE(seven.held(1, kBoth, false));
  EXPECT_TRUE(seven.held(-1, kBoth, false));
  EXPECT_EQ(space->state, KEYCFG::kIdle);  // a hold that answers true takes nothing
  EXPECT_FALSE(seven.held(2, kBoth, false));
  EXPECT_EQ(space->state, KEYCFG::kIdle);  // the pad's query suppresses only the pad
  EXPECT_TRUE(seven.held(2, kNone, true));
  // The masked query answers false while SPACE is down, so it suppresses the entry and the coming
  // release will not fire.
  EXPECT_FALSE(seven.held(1, kNone, false));
  EXPECT_EQ(space->state, KEYCFG::kSuppressed);

  // Kind -1 covers both devices. The entry must be idle again for the next checks to show a
  // change.
  three.set_states(-1, KEYCFG::kIdle);
  seven.suppress_held(1, true);
  EXPECT_EQ(space->state, KEYCFG::kIdle);
  // The mask works the other way round from held: a masked keyboard leaves the entry alone, and an
  // allowed one with SPACE down suppresses it.
  three.refresh_suppression(kNone);
  EXPECT_EQ(space->state, KEYCFG::kIdle);
  three.refresh_suppression(1, kBoth);
  EXPECT_EQ(space->state, KEYCFG::kSuppressed);
  Frame({{0x20, false}});
  three.refresh_suppression(kBoth);
  EXPECT_EQ(space->state, KEYCFG::kSuppressed);  // a suppressed entry stays until a test clears it

  // update: the state change of a test, for one kind.
  three.update(1, true, true);
  EXPECT_EQ(space->state, KEYCFG::kIdle);
  Frame({{0x20, true}});
  EXPECT_EQ(three.test(1, true).fired, false);
  EXPECT_TRUE(three.test(1, true).shared);
  EXPECT_FALSE(three.test(1, false).shared);
  // With the keyboard not allowed the press does not arm the entry. The allowed call below does,
  // and repeating it in the same frame leaves it armed.
  three.update(1, false, false);
  EXPECT_EQ(space->state, KEYCFG::kIdle);
  three.update(1, true, false);
  EXPECT_EQ(space->state, KEYCFG::kArmed);
  three.update(1, true, false);
  EXPECT_EQ(space->state, KEYCFG::kArmed);
  Frame({{0x20, false}});
  EXPECT_TRUE(seven.test(1, true).fired);  // the armed entry is seen from both records
  EXPECT_EQ(space->state, KEYCFG::kArmed);   // test changes nothing
  // pressed looks for a new press and ignores the armed entry, so the release that satisfies test
  // does not satisfy it.
  EXPECT_FALSE(seven.pressed(kBoth));
}

TEST_F(KeyConfigTests, RearmIgnoresHeldKeysUntilReleased) {
  KEYCFG config = Defaults();
  KEYCFG::overlapable_t& three = *config.primary(3);
  Frame({{0x20, true}});
  // Both states are set by hand, so that a device skipped by rearm can be told from one it has
  // reset.
  three.keyboard_overlaps[0]->state = KEYCFG::kArmed;
  three.pad_overlaps[0]->state = KEYCFG::kArmed;
  config.rearm({true, false});
  EXPECT_EQ(three.keyboard_overlaps[0]->state, KEYCFG::kSuppressed);
  EXPECT_EQ(three.pad_overlaps[0]->state, KEYCFG::kArmed);  // the pad part only when allowed
  config.rearm(kBoth);
  EXPECT_EQ(three.pad_overlaps[0]->state, KEYCFG::kIdle);
  Frame({{0x20, false}});
  // The release of a suppressed key fires nothing, so a key already held at the rearm never
  // triggers its command.
  EXPECT_FALSE(three.trigger(kBoth, false).fired);
  Frame({{0x20, true}});
  config.rearm(kNone);  // a keyboard the debug display holds counts as not held
  EXPECT_EQ(three.keyboard_overlaps[0]->state, KEYCFG::kIdle);
  // The entry is idle and this frame still carries the press, so the trigger arms it and the next
  // release fires.
  EXPECT_FALSE(three.trigger(kBoth, false).fired);
  Frame({{0x20, false}});
  EXPECT_TRUE(three.trigger(kBoth, false).fired);
}

}  // namespace
