// The game-mode process templates on a small system type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/core/stepping_core.h"
#include "scene/mode/game_process.h"
#include "tests/scene/core_fixture.h"

namespace {

// Starts game modes from a factory and checks where their bodies land on the process stack and how
// they end. An immediate mode goes on top and is ended by draw() once its core has no life left. A
// stepping mode goes below the scripts, inactive and hidden, and runs a step when one is pending
// and its body is on top.
std::vector<std::string> StackNames() {
  std::vector<std::string> names;
  for (CProcess* p : ProcessStack()) names.push_back(p ? p->name : "(null)");
  return names;
}

struct SmallSystem : velkor::core::stepping::core_t {
  using velkor::core::stepping::core_t::core_t;
  void on_stepped() override { ++steps; }
  int steps = 0;
};

std::shared_ptr<SmallSystem> MakeSystem() { return velkor::pre_shared::make<SmallSystem>(nullptr, nullptr); }

TEST(GameProcess, ImmediateModeStartsOnceAndEndsWhenItsCoreHasNoLifeLeft) {
  scene_test::ScopedFakes fakes;
  velkor::process::immediate::process_t<SmallSystem> camp("Camp");
  int made = 0;
  auto factory = [&] {
    // Counting the calls shows that the refused second start does not build another system.
    ++made;
    return MakeSystem();
  };
  EXPECT_EQ(camp.start(factory), 1);
  EXPECT_EQ(camp.start(factory), -1);
  EXPECT_EQ(made, 1);
  ASSERT_NE(camp.body, nullptr);
  EXPECT_EQ(GetTopProcess(), camp.body);
  EXPECT_EQ(camp.body->active, 1);
  EXPECT_EQ(camp.body->visible, 1);
  EXPECT_TRUE(camp.body->update(0.02));
  EXPECT_EQ(camp.body->core->process, camp.body);
  EXPECT_TRUE(camp.body->draw()) << "the stepping core's own token keeps it alive";

  // resume() gives up the token that kept the core alive, so the next draw() returns false, clears
  // body and empties the stack.
  static_cast<SmallSystem*>(camp.body->core)->resume();
  EXPECT_FALSE(camp.body->draw()) << "no life left: the owner ends the mode";
  EXPECT_EQ(camp.body, nullptr);
  EXPECT_TRUE(ProcessStack().empty());
}

TEST(GameProcess, BodyPassesWindowMessagesToItsCore) {
  scene_test::ScopedFakes fakes;
  velkor::process::immediate::process_t<SmallSystem> camp("Camp");
  camp.start(MakeSystem);
  int calls = 0;
  auto token = camp.body->core->add_settings_callback([&] { ++calls; });
  // After the start the top process is camp's body, so the message goes through it to the core's
  // callback.
  EXPECT_TRUE(GetTopProcess()->hook(nullptr, 0x0416, 0, 0));
  EXPECT_EQ(calls, 1);
}

TEST(GameProcess, SteppingModeStartsBelowTheScenarioPlayersAndStepsWhenPending) {
  scene_test::ScopedFakes fakes;
  CProcess title("Title");
  CProcess script("Script");
  CProcess nested_script("Script");
  velkor::process::stepping::process_t<SmallSystem> battle("Battle");
  EXPECT_EQ(battle.start(MakeSystem), 1);
  EXPECT_EQ(battle.start(MakeSystem), -1);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Title", "Battle", "Script", "Script"}));
  // Both scripts have the same name, so the address shows that the body went below the lower one.
  EXPECT_EQ(ProcessStack()[2], &script);
  EXPECT_EQ(battle.body->active, 0);
  EXPECT_EQ(battle.body->visible, 0);

  // The scripts returned; a pending step runs once the body is on top again.
  battle.stepPending = 1;
  battle.step();
  EXPECT_EQ(battle.stepping_core->steps, 0) << "not on top: nothing happens";
  CProcess* body = battle.body;
  BringProcessToTop(body);
  // The test plays the part of the returning scripts: it raises the body and activates it. The
  // step then clears the pending mark, counts one, and puts the body back below the scripts,
  // inactive.
  body->active = 1;
  battle.step();
  EXPECT_EQ(battle.stepPending, 0);
  EXPECT_EQ(battle.stepping_core->steps, 1);
  EXPECT_EQ(body->active, 0);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Title", "Battle", "Script", "Script"}));

  // The end of the mode hands over to step() and keeps the body.
  battle.stepping_core->resume();
  BringProcessToTop(body);
  EXPECT_TRUE(body->draw());
  EXPECT_EQ(battle.body, body);
  // Unlike the immediate mode, draw() left the body in place, so the test gives it up itself.
  battle.release_body();
}

}  // namespace
