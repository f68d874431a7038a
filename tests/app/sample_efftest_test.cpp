// The sample's way into the effect test, on the built sample archive and through the real
// start-up: the scene's third answer runs the "efftest" script, which opens the effect test on
// the sample field with the sample figure standing on its walk collision; the arrow key walks
// the figure, Esc leaves, and the scene goes on from its next page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/window/window_messages.h"
#include "menu2/callback_menu.h"
#include "scene/process/process_stack.h"
#include "scene3d/brannit/eff_test_process.h"
#include "scene3d/brannit/object.h"
#include "script/choices/links.h"
#include "tests/app/real_startup.h"
#include "tests/support/sdl_events.h"

namespace {

namespace win = platform::win;
using real_startup::Player;
using real_startup::RealStartup;
using real_startup::whileRunning;

TEST_F(RealStartup, TheScenesThirdAnswerOpensTheEffectTestWhereTheFigureWalksUntilEscLeaves) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  enum class Stage { ToTheChoice, Walking, Leaving, Returning, Done } stage = Stage::ToTheChoice;
  int lastInput = -100;
  int walkingSince = -1;
  float startX = 0.0f, walkedX = 0.0f, walkedY = 0.0f;
  bool stoodOnCollision = false;
  whileRunning = [&](int call) {
    switch (stage) {
      case Stage::ToTheChoice: {
        if (IsTopProcess("EffTest")) {
          const auto figure = brannit::FindObjectById(brannit::kEffTestCharacterId);
          if (!figure) return;
          startX = figure->GetPosition()->x;
          test_support::PushKey(SDL_SCANCODE_RIGHT, true);
          walkingSince = call;
          stage = Stage::Walking;
          return;
        }
        if (real_startup::TitleOnTopAndAwake()) {
          if (call - lastInput > 50) {
            lastInput = call;
            Player::click(640, 402);
          }
          return;
        }
        if (call - lastInput <= 10) return;
        CMenu* menu = CMenu::Current();
        const bool choice = menu && CMenu::IsListed(menu) && menu->ItemCount() == 3;
        if (choice && menu->cursor != 2) {
          lastInput = call;
          Player::tap(SDL_SCANCODE_DOWN);
        } else if (choice || g_PageWait.PageWait != 0 || (menu && CMenu::IsListed(menu)) || g_Links.mode != 0) {
          lastInput = call;
          Player::tap(SDL_SCANCODE_RETURN);
        }
        return;
      }
      case Stage::Walking: {
        if (call - walkingSince < 20) return;
        test_support::PushKey(SDL_SCANCODE_RIGHT, false);
        const auto figure = brannit::FindObjectById(brannit::kEffTestCharacterId);
        if (figure) {
          walkedX = figure->GetPosition()->x;
          walkedY = figure->GetPosition()->y;
        }
        CProcess* process = FindProcessByName("EffTest");
        stoodOnCollision = process != nullptr && static_cast<brannit::CEffTestProc*>(process)
                                                         ->main->collision != nullptr;
        lastInput = call;
        stage = Stage::Leaving;
        return;
      }
      case Stage::Leaving:
        if (FindProcessByName("EffTest") == nullptr) {
          lastInput = call;
          stage = Stage::Returning;
        } else if (call - lastInput > 10 && IsTopProcess("EffTest")) {
          lastInput = call;
          Player::tap(SDL_SCANCODE_ESCAPE);
        }
        return;
      case Stage::Returning:
        // A few frames for the scene to take the script's return.
        if (call - lastInput > 20) {
          stage = Stage::Done;
          win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
        }
        return;
      case Stage::Done:
        return;
    }
  };
  int safetyQuit = -1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(stage, Stage::Done) << log;
  EXPECT_NE(log.find("efftest: EFFTEST_Create -> true"), std::string::npos) << log;
  const size_t begun = log.find("efftest: EFFTEST_Begin -> true");
  EXPECT_NE(begun, std::string::npos);
  EXPECT_TRUE(stoodOnCollision);
  EXPECT_GT(walkedX, startX + 1.0f) << "the arrow key walked the figure east";
  EXPECT_GE(walkedY, 0.0f);
  // The scene writes a line when the effect test's script returns to it (standard error is UTF-8).
  EXPECT_NE(log.find("scene01: ", begun), std::string::npos) << log;
}

}  // namespace
