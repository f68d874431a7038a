// The camp as a player meets it, on the built sample archive and through the real start-up: the
// sample scene opens the camp and a shop and reads their "Result" once the menu key closed them;
// in the sample battle the menu key opens the battle's camp over the running battle and closes it
// again; a refused command of that camp explains itself in a notice box that Enter closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/window/window_messages.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "camp/facility/camp_facility.h"
#include "camp/system/camp_process.h"
#include "interface/hud/msgbox_notice.h"
#include "widget/list_menu.h"
#include "tests/app/real_startup.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::Player;
using real_startup::RealStartup;
using real_startup::whileRunning;

// The notice box the camp shows now, if any.
velkor::Interface::notice_msgbox_t* OpenNotice() {
  velkor::camp::system_t* camp = velkor::camp::running_camp_system();
  if (camp == nullptr) return nullptr;
  for (const auto& node : camp->owned->nodes) {
    if (auto* notice = dynamic_cast<velkor::Interface::notice_msgbox_t*>(node.get())) return notice;
  }
  return nullptr;
}

TEST_F(RealStartup, MenuKeyOpensTheCampOverTheSampleBattleAndClosesIt) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  // A small window keeps the software rasteriser's frames quick; nothing here depends on the size.
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
  DrawTheFieldPlainly();
  enum class phase_t { scene, opening, open, refusing, noticed, closing, done };
  phase_t phase = phase_t::scene;
  int lastInput = -100;
  bool battle_camp = false;
  bool battle_beneath = false;
  bool closed_over_battle = false;
  std::string notice_text;
  bool notice_closed = false;
  bool pressed = false;
  whileRunning = [&](int call) {
    if (phase == phase_t::done) return;
    battle::system_t* system = battle::current_system();
    if (system == nullptr) {
      real_startup::TakeTheScenarioOnward(call, lastInput);
      return;
    }
    RunTheGameClockAtRealPace();
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    switch (phase) {
      case phase_t::scene:
        if (!node || !node->command_wait || node->is_busy()) return;
        phase = phase_t::opening;
        lastInput = call;
        Player::tap(SDL_SCANCODE_ESCAPE);
        return;
      case phase_t::opening:
        if (IsTopProcess("Camp")) {
          velkor::camp::system_t* camp = velkor::camp::running_camp_system();
          battle_camp = camp != nullptr && dynamic_cast<velkor::camp::camp_t*>(camp->facility()) != nullptr &&
                        !camp->facility()->no_battle_hook;
          battle_beneath = FindProcessByName("Battle") != nullptr;
          phase = phase_t::open;
          lastInput = call;
        } else if (call - lastInput > 100) {
          phase = phase_t::done;  // the key opened nothing
          win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
        }
        return;
      case phase_t::open:
        // "At your feet", refused on an empty cell.
        if (call - lastInput < 20) return;
        lastInput = call;
        Player::tap(SDL_SCANCODE_DOWN);
        phase = phase_t::refusing;
        return;
      case phase_t::refusing:
        if (!pressed && call - lastInput >= 20) {
          pressed = true;
          Player::tap(SDL_SCANCODE_RETURN);
        }
        if (const velkor::Interface::notice_msgbox_t* notice = OpenNotice()) {
          if (notice->menu && notice->menu->item_count() > 0)
            notice_text = notice->menu->grid->GetItem({0, 0})->text;
          phase = phase_t::noticed;
          pressed = false;
          lastInput = call;
        } else if (call - lastInput > 120) {
          phase = phase_t::noticed;
        }
        return;
      case phase_t::noticed:
        if (!pressed && call - lastInput >= 40) {
          pressed = true;
          Player::tap(SDL_SCANCODE_RETURN);
        }
        if (call - lastInput < 80) return;
        notice_closed = OpenNotice() == nullptr && IsTopProcess("Camp");
        lastInput = call;
        Player::tap(SDL_SCANCODE_ESCAPE);
        phase = phase_t::closing;
        return;
      case phase_t::closing:
        if (!IsTopProcess("Camp") && velkor::camp::camp_process().body == nullptr) {
          closed_over_battle = battle::current_system() != nullptr;
        } else if (call - lastInput < 100) {
          return;
        }
        phase = phase_t::done;
        win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
        return;
      case phase_t::done:
        return;
    }
  };
  int safetyQuit = -1;
  testing::internal::CaptureStderr();
  // The scene that leads into the battle is read on a clock four times as fast; the battle runs
  // on the real one from the first call that sees it.
  RunTheGameClockFaster(4);
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("scene01: _DAT_Camp(1) Result = 0"), std::string::npos) << "the scene's camp closed";
  EXPECT_NE(log.find("scene01: _DAT_Camp(2) Result = 0"), std::string::npos) << "the scene's shop closed";
  EXPECT_TRUE(battle_camp) << "the menu key opened the battle's camp";
  EXPECT_TRUE(battle_beneath);
  EXPECT_NE(notice_text.find("nothing at your feet"), std::string::npos) << notice_text;
  EXPECT_TRUE(notice_closed) << "Enter closed the notice and left the camp open";
  EXPECT_TRUE(closed_over_battle) << "the menu key closed the camp and the battle went on";
}

}  // namespace
