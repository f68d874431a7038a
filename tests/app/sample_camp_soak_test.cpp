// Random keys and clicks over every camp facility of the sample, through the window as a player
// gives them, with a fixed seed of our own generator: no sequence ends the game, and closing the
// program (the session's end signal or the window's close) with a camp menu open ends it cleanly
// with its settings kept.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/settings.h"
#include "app/window/window_messages.h"
#include "camp/menu/menu_node.h"
#include "camp/system/camp_opening.h"
#include "camp/system/camp_process.h"
#include "data/sections/game_variables.h"
#include "platform/win/messages.h"
#include "tests/app/real_startup.h"
#include "vlib/random/xorshift.h"

namespace {

namespace win = platform::win;
using real_startup::Player;
using real_startup::RealStartup;
using real_startup::whileRunning;

constexpr SDL_Scancode kKeys[] = {
    SDL_SCANCODE_UP,   SDL_SCANCODE_DOWN,     SDL_SCANCODE_LEFT,     SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN,
    SDL_SCANCODE_RETURN, SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE,   SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_SPACE,
    SDL_SCANCODE_1,    SDL_SCANCODE_3,        SDL_SCANCODE_0,        SDL_SCANCODE_F5,    SDL_SCANCODE_PAGEUP,
    SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_HOME, SDL_SCANCODE_END,      SDL_SCANCODE_TAB,   SDL_SCANCODE_Y,
    SDL_SCANCODE_N,    SDL_SCANCODE_Q,        SDL_SCANCODE_DOWN,     SDL_SCANCODE_RETURN,
};

enum class closing_t { end_session_signal, window_close };

class SampleCampSoak : public RealStartup {
 protected:
  void SetUp() override {
    RealStartup::SetUp();
    std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                               std::filesystem::copy_options::overwrite_existing);
    // The start script only waits: the driver opens the facilities.
    program.write("script/start.scb",
                  "function _start_exist_(label) return label == \"top\" end\n"
                  "function _start_jump_(label) end\n"
                  "function _start_loop_(label) return nil end\n");
  }

  // `events` random keys and clicks while the facilities open one after another, then the
  // program is closed with a camp open. The number of facilities opened.
  int Soak(uint32_t seed, int events, closing_t closing) {
    xorshift32_t random(seed);
    const auto pick = [&random](int n) { return static_cast<int>(random.next() % static_cast<uint32_t>(n)); };
    int given = 0;
    int opened = 0;
    int next_kind = 0;
    int closing_at = -1;
    bool done = false;
    whileRunning = [&](int call) {
      if (done) return;
      if (closing_at >= 0) {
        // The window's close asks first; Y answers.
        if (closing == closing_t::window_close && call == closing_at + 10) Player::tap(SDL_SCANCODE_Y);
        if (call > closing_at + 400) {
          done = true;
          win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
        }
        return;
      }
      if (call < 10) return;
      if (velkor::camp::running_camp_system() == nullptr) {
        velkor::data::set_ivalue(3, 1500000);
        const int kind = 1 + next_kind++ % 7;
        if (velkor::camp::open_script_facility(kind, {0x06000001, 0x06000007}, "bg_barn")) ++opened;
        return;
      }
      if (given >= events) {
        closing_at = call;
        if (closing == closing_t::end_session_signal) {
          std::raise(SIGTERM);
        } else {
          win::PostMessage(mainWindow, win::WM_CLOSE, 0, 0);
        }
        return;
      }
      ++given;
      if (pick(4) == 0) {
        Player::click(pick(1280), pick(720));
      } else {
        Player::tap(kKeys[pick(static_cast<int>(std::size(kKeys)))]);
      }
    };
    // One event a call on a clock twice as fast leaves as much of the game's time between two
    // events as one every second call on the real clock, in half the frames.
    RunTheGameClockFaster(2);
    int safety_quit = -1;
    EXPECT_TRUE(RunGame(&safety_quit, 400)) << "the game did not end";
    EXPECT_GE(given, events) << "the game ended before the last event";
    EXPECT_EQ(safety_quit, 0) << "the settings were not written at the end";
    return opened;
  }
};

TEST_F(SampleCampSoak, RandomKeysAndClicksThenTheEndSignalWithACampOpen) {
  EXPECT_GE(Soak(0x127u, 300, closing_t::end_session_signal), 7);
}

TEST_F(SampleCampSoak, RandomKeysAndClicksThenTheWindowsCloseWithACampOpen) {
  EXPECT_GE(Soak(0x5eedu, 300, closing_t::window_close), 7);
}

}  // namespace
