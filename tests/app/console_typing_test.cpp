// The battle's console on the built sample archive through the real start-up: a word typed with
// the Applications key held reaches the console even when the key goes up before the frame looks
// at the keyboard, and a word typed without the key does not.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window/window_messages.h"
#include "battle/core/system.h"
#include "battle/debug/floor_summary.h"
#include "battle/main/main.h"
#include "tests/app/real_startup.h"
#include "tests/app/start_script_battle.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::RealStartup;
using real_startup::whileRunning;

void PushText(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

TEST_F(RealStartup, AConsoleWordTypedWithItsKeyHeldReachesTheBattleWhenTheKeyWentUpBeforeTheFrame) {
  start_script_battle::UseSampleWithStartScript(program, start_script_battle::kFirstFloorBattle);
  DrawTheFieldPlainly();
  // Each step's input goes in at once between two looks at the queue, so the frame that follows
  // finds the Applications key up again.
  struct Step {
    bool withKey;
    const char* text;
    int dumps;  // the console's "log" answers
  };
  const Step steps[] = {
      {false, "log", 0},  // without the key: not the console's
      // A word before the key goes down is the console's as the key is held (the word ends the
      // text), so the text is taken on first.
      {false, ".", 0},
      {true, "log", 1},
      {true, "lo", 0},
      {false, "g", 0},  // the word ends after the key went up
  };
  std::vector<int> dumps(std::size(steps), 0);
  size_t next = 0;
  int givenAt = -1;
  bool done = false;
  battle::install_debug_log([&](const std::string& line) {
    if (line.rfind("@LOG\t", 0) == 0 && next > 0) ++dumps[next - 1];
  });
  whileRunning = [&](int call) {
    if (done) return;
    battle::system_t* system = battle::current_system();
    if (system == nullptr) return;
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    if (!node || !node->command_wait) return;
    if (givenAt >= 0 && call - givenAt < 15) return;  // several frames of the command wait
    if (next == std::size(steps)) {
      done = true;
      win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
      return;
    }
    const Step& step = steps[next++];
    if (step.withKey) test_support::PushKey(SDL_SCANCODE_APPLICATION, true);
    PushText(step.text);
    if (step.withKey) test_support::PushKey(SDL_SCANCODE_APPLICATION, false);
    givenAt = call;
  };
  int safetyQuit = -1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  const std::string log = testing::internal::GetCapturedStderr();
  battle::install_debug_log({});
  ASSERT_TRUE(done) << "the battle never waited for a command\n" << log;
  for (size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(dumps[i], steps[i].dumps) << (steps[i].withKey ? "held: " : "not held: ") << steps[i].text;
}

}  // namespace
