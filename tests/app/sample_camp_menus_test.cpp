// The camp's menus as a player drives them, on the built sample archive and through the real
// start-up: a loose start script beside the archive opens a facility at once, and the keys and
// clicks go through the window into the menus. A second camp asked for by the scenario under a
// running camp is refused, and the commands are described in the balloon.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/window/window_messages.h"
#include "camp/facility/camp_facility.h"
#include "camp/menu/menu_node.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/system/camp_process.h"
#include "tests/app/real_startup.h"
#include "widget/font_text.h"
#include "widget/list_menu.h"

namespace {

namespace win = platform::win;
namespace camp = velkor::camp;
using real_startup::Player;
using real_startup::RealStartup;
using real_startup::whileRunning;

// A start script that runs `body` on each of its loop calls, with `frame` counting them from 1.
void WriteStartScript(const std::filesystem::path& program, const std::string& body) {
  std::filesystem::create_directories(program / "script");
  std::ofstream script(program / "script" / "start.scb", std::ios::binary);
  script << "local frame = 0\n"
            "function _start_exist_(label) return label == \"top\" end\n"
            "function _start_jump_(label) end\n"
            "function _start_loop_(label)\n"
            "  frame = frame + 1\n"
         << body
         << "  return nil\n"
            "end\n";
}

class SampleCampMenus : public RealStartup {
 protected:
  void SetUp() override {
    RealStartup::SetUp();
    std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Plays the steps, then closes the game; the log the game wrote to stderr.
  std::string Play(std::vector<real_startup::PlayerStep> steps, std::string* stopped_at) {
    real_startup::Player player;
    player.follow(std::move(steps));
    real_startup::PlayThenClose(player);
    int safety_quit = -1;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(RunGame(&safety_quit, 300));
    *stopped_at = player.stoppedAt();
    return testing::internal::GetCapturedStderr();
  }
};

// The camp menu in front: the one focused last.
std::shared_ptr<camp::node_t> Focused() {
  if (camp::running_camp_system() == nullptr || camp::focus_stack.empty()) return nullptr;
  return camp::focus_stack.back().lock();
}

template <class Menu>
Menu* FocusedAs() {
  return dynamic_cast<Menu*>(Focused().get());
}

bool CampCommandsShown() { return FocusedAs<camp::menu_node_t>() != nullptr && Focused()->path.size() == 1; }

TEST_F(SampleCampMenus, ASecondCampAskedForUnderTheCampIsRefusedAndTheCampRunsOn) {
  WriteStartScript(program.path(),
                   "  if frame == 1 then print(\"camp test: first \" .. tostring(_DAT_Camp(1))) end\n"
                   "  if frame == 41 then print(\"camp test: second \" .. tostring(_DAT_Camp(2, {0x06000001}))) end\n");
  int frames_after = 0;
  std::string stopped;
  const std::string log = Play(
      {
          {"the camp", CampCommandsShown, nullptr},
          {"the second start asked for and some frames after",
           [&] { return camp::running_camp_system() != nullptr && ++frames_after > 30; }, nullptr},
          {"the camp still the camp proper",
           [] {
             camp::system_t* system = camp::running_camp_system();
             return system != nullptr && dynamic_cast<camp::camp_t*>(system->facility()) != nullptr;
           },
           nullptr},
      },
      &stopped);
  EXPECT_EQ(stopped, "");
  EXPECT_NE(log.find("camp test: first true"), std::string::npos) << log;
  EXPECT_NE(log.find("camp: start refused, a body still exists"), std::string::npos);
  EXPECT_NE(log.find("camp test: second false"), std::string::npos);
}

// The storage's commands, each described in the bottom balloon as the cursor comes to it.
TEST_F(SampleCampMenus, TheStoragesCommandsAreDescribedInTheBalloon) {
  WriteStartScript(program.path(), "  if frame == 1 then _DAT_Camp(4) end\n");
  std::string stopped;
  std::vector<std::string> first, second;
  const auto balloon_texts = [] {
    std::vector<std::string> texts;
    camp::system_t* system = camp::running_camp_system();
    if (system == nullptr || !system->balloon_viewer() || system->balloon_viewer()->root().bone.alpha == 0.0)
      return texts;
    for (const auto& widget : system->balloon_viewer()->widgets())
      if (auto* text = dynamic_cast<velkor::widget::font_text_t*>(widget.get()); text != nullptr && !text->text().empty())
        texts.push_back(text->text().c_str());
    return texts;
  };
  Play(
      {
          {"the storage's commands with a description",
           [&] {
             first = balloon_texts();
             return CampCommandsShown() && !first.empty();
           },
           nullptr},
          {"the next command described",
           [&] {
             second = balloon_texts();
             return !second.empty() && second != first;
           },
           [] { Player::tap(SDL_SCANCODE_DOWN); }},
      },
      &stopped);
  EXPECT_EQ(stopped, "");
  EXPECT_FALSE(first.empty());
  EXPECT_FALSE(second.empty());
}

}  // namespace
