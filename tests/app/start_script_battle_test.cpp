// A battle that a start script sets up by itself (the sample's first floor, the player at a given
// cell, two enemies, then the run), played on the built sample archive through the real start-up:
// its first picture stands on the player without the script framing the camera.
//
// Two battles in a row, the second started by the start script from the first's end: the first
// battle's 3D scene stays held by the scripts until the second battle's set-up ends, and its
// release clears the effect list while the second battle's lava-pool figure already holds its
// effect. The figure's holder must not reach or delete the effect the clear deleted, and shows its
// pool again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/window/window_messages.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/unit/player.h"
#include "effect/effect.h"
#include "effect/effect_list.h"
#include "effect/held_effect.h"
#include "tests/app/real_startup.h"
#include "tests/app/start_script_battle.h"
#include "tests/support/sdl_events.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::RealStartup;
using real_startup::whileRunning;

TEST_F(RealStartup, AStartScriptsBattleShowsThePlayerAtItsFirstCommandWait) {
  start_script_battle::UseSampleWithStartScript(program, start_script_battle::kFirstFloorBattle);
  DrawTheFieldPlainly();
  bool done = false;
  int waitSeen = -1;
  D3DXVECTOR3 lookAt(NAN, NAN, NAN);
  battle::world_point_t playerPoint{NAN, NAN, NAN};
  const auto close = [&] {
    done = true;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  whileRunning = [&](int call) {
    if (done) return;
    battle::system_t* system = battle::current_system();
    if (system == nullptr) return;
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    if (!node || !node->command_wait) return;
    if (waitSeen < 0) {
      waitSeen = call;
      lookAt = system->implement->render_state.data->current.camera.target();
      if (const auto player = system->get_player()) playerPoint = battle::rect_center_to_world(player->area);
    }
    close();
  };
  int safetyQuit = -1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_GE(waitSeen, 0) << "the battle never waited for a command\n" << log;
  EXPECT_NEAR(lookAt.x, playerPoint.x, 0.01f) << "the first picture stands on the player";
  EXPECT_NEAR(lookAt.z, playerPoint.z, 0.01f);
}

// Each battle: the sample's first floor, the player at a set cell and the Magma Heart, whose
// figure is the held lava pool, beside the player. The player leaves the first battle through the
// battle console; the script, called again at its end, clears the result the first left (else the
// second would end at its first command wait) and sets up the second at once, without releasing
// the first, so the first's scene goes at the second's BTL_Initialized. The second battle's set-up
// is shown for a while before BTL_Initialized, so its figure already holds its pool then.
constexpr const char* kTwoBattlesScript =
    "local battles = 0\n"
    "local running = false\n"
    "local shown = 0\n"
    "local function set_up()\n"
    "  battles = battles + 1\n"
    "  BTL_SetLatestResult(0)\n"
    "  BTL_EnterPlayer(10)\n"
    "  _BTL_SetActivePlayer(10)\n"
    "  _BTL_Initialize(false)\n"
    "  _BTL_InitFloor(1001, 0, 0, false)\n"
    "  _BTL_LoadStratum(false)\n"
    "  _BTL_SetPlayer(47, 17, 2)\n"
    "  _BTL_AddAnyUnit(0x21000173, 48, 17, 8, 0, 0, 0, 0)\n"
    "  BTL_SetVisible(true)\n"
    "  shown = 0\n"
    "end\n"
    "local function run()\n"
    "  BTL_Initialized()\n"
    "  _BTL_SetActive(true, false)\n"
    "  _BTL_Run()\n"
    "  print('two battles: battle ' .. battles .. ' runs')\n"
    "  running = true\n"
    "end\n"
    "function _start_exist_(label) return label == 'top' end\n"
    "function _start_jump_(label) end\n"
    "function _start_loop_(label)\n"
    "  if battles == 0 then\n"
    "    set_up()\n"
    "    run()\n"
    "    return nil\n"
    "  end\n"
    "  if running then\n"
    "    if BTL_GetLatestResult() == 0 then return nil end\n"
    "    print('two battles: battle ' .. battles .. ' ended with ' .. BTL_GetLatestResult())\n"
    "    running = false\n"
    "    if battles == 1 then set_up() end\n"
    "    return nil\n"
    "  end\n"
    "  if battles == 2 and shown >= 0 then\n"
    "    shown = shown + 1\n"
    "    if shown == 30 then shown = -1 run() end\n"
    "  end\n"
    "  return nil\n"
    "end\n";

// Listed effects that a holder keeps (a figure's effect, a resident aura).
std::size_t HeldEffects() {
  std::size_t held = 0;
  for (std::size_t i = 0; i < efEffect::EffectSlotCount(); ++i) {
    const efEffect::CEffect* effect = efEffect::EffectSlot(i);
    if (effect != nullptr && (effect->flags & efEffect::kEffectHeld) != 0) ++held;
  }
  return held;
}

TEST_F(RealStartup, ASecondBattleStartedFromTheFirstsEndKeepsItsHeldEffectsThroughTheFirstsRelease) {
  start_script_battle::UseSampleWithStartScript(program, kTwoBattlesScript);
  DrawTheFieldPlainly();
  bool done = false;
  std::weak_ptr<velkor::core::core_t> first;
  bool firstSeen = false;
  bool secondSeen = false;
  std::size_t heldInFirst = 0;
  std::size_t heldInSecond = 0;
  std::size_t heldInSecondsSetUp = 0;
  int secondWaits = 0;
  int leaveTypedAt = -1;
  whileRunning = [&](int call) {
    if (leaveTypedAt >= 0 && call == leaveTypedAt + 10) test_support::PushKey(SDL_SCANCODE_APPLICATION, false);
    if (done) return;
    battle::system_t* system = battle::current_system();
    if (system == nullptr) return;
    if (!firstSeen) {
      firstSeen = true;
      first = system->weak_from_this();
    }
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    const bool waits = node && node->command_wait;
    if (first.lock().get() == static_cast<velkor::core::core_t*>(system)) {
      heldInFirst = std::max(heldInFirst, HeldEffects());
      // "esc" typed with the Applications key held leaves the battle; the key goes up a few
      // frames later.
      if (leaveTypedAt < 0 && waits && call > 50) {
        leaveTypedAt = call;
        test_support::PushKey(SDL_SCANCODE_APPLICATION, true);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::strncpy(text.text.text, "esc", sizeof text.text.text - 1);
        SDL_PushEvent(&text);
      }
      return;
    }
    if (!system->setup_ended) heldInSecondsSetUp = std::max(heldInSecondsSetUp, HeldEffects());
    if (!waits) return;
    secondSeen = true;
    heldInSecond = std::max(heldInSecond, HeldEffects());
    // A few frames of the second battle's command wait: the figure has shown its pool again.
    if (++secondWaits < 20) return;
    done = true;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  int safetyQuit = -1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(log.find("two battles: battle 1 ended with 1"), std::string::npos) << log;
  ASSERT_TRUE(secondSeen) << "the second battle never waited for a command\n" << log;
  EXPECT_GT(heldInFirst, 0u) << "the first battle's figure held its pool";
  EXPECT_GT(heldInSecondsSetUp, 0u) << "the second battle's figure held its pool before the first's scene went";
  EXPECT_GT(heldInSecond, 0u) << "the second battle's figure holds its pool after the first's release";
}

}  // namespace
