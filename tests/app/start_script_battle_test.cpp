// A battle that a start script sets up by itself (the sample's first floor, the player at a given
// cell, two enemies, then the run), played on the built sample archive through the real start-up:
// its first picture stands on the player without the script framing the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/window/window_messages.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/unit/player.h"
#include "tests/app/real_startup.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::RealStartup;
using real_startup::whileRunning;

constexpr const char* kStartScript =
    "local running = false\n"
    "function _start_exist_(label) return label == 'top' end\n"
    "function _start_jump_(label) end\n"
    "function _start_loop_(label)\n"
    "  if not running then\n"
    "    running = true\n"
    "    BTL_EnterPlayer(10)\n"
    "    _BTL_SetActivePlayer(10)\n"
    "    _BTL_Initialize(false)\n"
    "    _BTL_InitFloor(1001, 0, 0, false)\n"
    "    _BTL_LoadStratum(false)\n"
    "    _BTL_SetPlayer(47, 17, 2)\n"
    "    _BTL_AddInitialEnemy(0, 2)\n"
    "    BTL_Initialized()\n"
    "    BTL_SetVisible(true)\n"
    "    _BTL_SetActive(true, false)\n"
    "    _BTL_Run()\n"
    "  end\n"
    "  return nil\n"
    "end\n";

TEST_F(RealStartup, AStartScriptsBattleShowsThePlayerAtItsFirstCommandWait) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  program.write("script/start.scb", kStartScript);
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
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

}  // namespace
