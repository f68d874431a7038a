// The stepping core's own token and resume, and the skip request test.
#include <gtest/gtest.h>

#include <memory>

#include "scene/core/stepping_core.h"
#include "tests/scene/core_fixture.h"

namespace {

using velkor::core::stepping::skip_requested;

// The core starts with a token of its own, so its first draw returns true. resume() drops that
// token, asks for one skip and syncs the keys without clearing them; the next draw then finds
// nothing to keep the mode alive and returns false.
TEST(SteppingCore, ResumeGivesUpTheOwnTokenSoTheModeEndsAtItsNextDraw) {
  scene_test::ScopedFakes fakes;
  CProcess battle("Battle");
  auto core = velkor::pre_shared::make<velkor::core::stepping::core_t>(nullptr, nullptr);
  EXPECT_TRUE(core->draw_step(&battle));
  // Cleared so that the true value checked below must come from resume().
  core->state->skip_once = false;
  core->resume();
  EXPECT_EQ(core->own_token, nullptr);
  EXPECT_TRUE(core->state->skip_once);
  EXPECT_EQ(fakes.input.syncs, (std::vector<bool>{false}));
  EXPECT_FALSE(core->draw_step(&battle));
  core->resume();  // the token is already gone; the rest repeats
  EXPECT_EQ(fakes.input.syncs.size(), 2u);
}

// Three separate ways to ask for a skip: Ctrl, which a held trigger does not block; pad button 1,
// which it does block; and SKIP mode, which counts only while the top process is "Script".
TEST(SteppingCore, SkipRequestTable) {
  scene_test::ScopedFakes fakes;
  struct Case {
    const char* name;
    bool ctrl, pad_b, trigger, skip_mode;
    const char* top;
    bool expected;
  } cases[] = {
      {"nothing", false, false, false, false, "Script", false},
      {"Ctrl with a trigger held", true, false, true, false, nullptr, true},
      {"pad button 1 alone", false, true, false, false, nullptr, true},
      {"pad button 1 with a trigger", false, true, true, false, nullptr, false},
      {"SKIP mode with the scenario player on top", false, false, false, true, "Script", true},
      {"SKIP mode under another process", false, false, false, true, "Battle", false},
      {"SKIP mode with an empty stack", false, false, false, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys and pad are emptied for every case so that a press from the row before cannot decide
    // this one.
    fakes.input.keys = {};
    // 0xA3 is the Windows virtual-key code of the right Ctrl key.
    fakes.input.keys[0xA3] = c.ctrl;
    fakes.input.pad = {};
    fakes.input.pad[1] = c.pad_b;
    fakes.input.trigger = c.trigger ? 2 : 0;
    fakes.script.skip_mode = c.skip_mode;
    // The process is on the stack just for this case and leaves it at the end of the iteration. A
    // row without a name therefore runs with an empty stack.
    std::unique_ptr<CProcess> top = c.top ? std::make_unique<CProcess>(c.top) : nullptr;
    EXPECT_EQ(skip_requested(), c.expected);
  }
}

}  // namespace
