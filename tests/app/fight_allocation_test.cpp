// A fight on the sample's first floor allocates nothing per warm frame while the battle waits,
// nothing in the median frame that plays a turn out, and a bounded number per turn while it is
// fought: the real start-up on the built sample archive,
// a start script that stands the player and two companions near Tunnel Rats (a companion takes
// the first rat's cell, so one rat stands there), then the player striking with Enter as a player
// does, the rat striking back and the companions joining in until it falls. operator new is counted on the frame thread from one presented frame to the next.
//
// The first turns are the warm-up: each kind of thing (a strike, a hit, a damage figure, a log
// line, a companion's move) happens once and the buffers kept from turn to turn reach their size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "app/frame/frame_driver.h"
#include "app/settings/settings.h"
#include "app/window/main_window.h"
#include "app/window/window_messages.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "tests/app/frame_allocation_device.h"
#include "tests/app/real_startup.h"
#include "tests/app/start_script_battle.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/sdl_events.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::RealStartup;
using real_startup::whileRunning;

constexpr const char* kFightScript =
    "local running = false\n"
    "function _start_exist_(label) return label == 'top' end\n"
    "function _start_jump_(label) end\n"
    "function _start_loop_(label)\n"
    "  if not running then\n"
    "    running = true\n"
    "    BTL_EnterPlayer(10)\n"
    "    for _, race in ipairs({ 20, 21 }) do\n"
    "      BTL_AddValet(race)\n"
    "      BTL_SetValetActive(race, true)\n"
    "    end\n"
    "    _BTL_SetActivePlayer(10)\n"
    "    _BTL_Initialize(false)\n"
    "    _BTL_InitFloor(1001, 0, 0, false)\n"
    "    _BTL_LoadStratum(false)\n"
    "    _BTL_SetPlayer(47, 17, 2)\n"
    "    _BTL_AddAnyUnit(0x21000140, 48, 17, 8, 0, 0, 0, 0)\n"
    "    _BTL_AddAnyUnit(0x21000140, 49, 17, 8, 0, 0, 0, 0)\n"
    "    BTL_Initialized()\n"
    "    BTL_SetVisible(true)\n"
    "    _BTL_SetActive(true, false)\n"
    "    _BTL_Run()\n"
    "  end\n"
    "  return nil\n"
    "end\n";

constexpr int kIdleWarmFrames = 20;
constexpr int kIdleCountedFrames = 40;
constexpr int kWarmTurns = 4;
constexpr int kCountedTurns = 6;
// What a turn still allocates, a ceiling over the counted turns as a whole (about 9,400 to 10,400
// a turn on the sample's fight): mostly what is met for the first time, the driver's shaders built
// for what is drawn the first time (some 47,000 to 53,000 over the six turns, most in the frames of
// the defeat and of the first effects of their kind; its compiler allocates more or less for one
// processor than for another), the drop's figure loaded at the defeat (about 5,000),
// first effect textures, sounds and voices; then the battle's rules and orders. The view's orders,
// their queues, the suspend save written after the player's command, the messages' text, the
// sounds and their buffers, the log's rows, the footers' gauges and the HUD's image numbers take
// their storage from pools and kept objects.
constexpr long kMostPerTurn = 12000;
// The frames that play a turn out (figures walking, effects, the HUD following): the median one
// allocates nothing now that the commands starting in it take pooled storage; a little margin.
constexpr long kMostInTheMedianFrame = 2;
// The lower middle one of the counted turns (the first effects, the first draw of a pop-up and the
// defeat fall in three of them): about 170, a companion's first skill of its kind.
constexpr long kMostInTheMiddleTurn = 300;
// The quietest turn, one that meets nothing for the first time: about 8, under the address
// sanitizer effect blocks taken from the heap one by one.
constexpr long kMostInTheQuietestTurn = 20;

struct Counted {
  long frames = 0;
  long allocations = 0;
  long worst = 0;
  // Kept before counting starts, so that the count itself allocates nothing.
  std::array<long, 8192> each{};

  void add(long frame) {
    if (static_cast<std::size_t>(frames) < each.size()) each[frames] = frame;
    ++frames;
    allocations += frame;
    worst = std::max(worst, frame);
  }

  long median() {
    const auto end = each.begin() + std::min<std::size_t>(frames, each.size());
    if (end == each.begin()) return -1;
    const auto middle = each.begin() + (end - each.begin()) / 2;
    std::nth_element(each.begin(), middle, end);
    return *middle;
  }
};

// The allocations of each presented frame, and how many frames were presented.
class CountingFrameDevice : public FrameAllocationDevice {
 public:
  using FrameAllocationDevice::FrameAllocationDevice;

  long lastFrame = 0;
  long presented = 0;

 protected:
  void on_frame(long allocations) override {
    lastFrame = allocations;
    ++presented;
  }
};

TEST_F(RealStartup, AFightAllocatesNothingPerWarmFrameWhileItWaitsAndABoundedCountPerTurn) {
  start_script_battle::UseSampleWithStartScript(program, kFightScript);
  CountingFrameDevice device(GetFrameDevice());
  SetFrameDevice(&device);
  enum class Phase { Waiting, Idle, Fight, Done } phase = Phase::Waiting;
  int inPhase = 0;
  long seenFrames = 0;
  auto idle = std::make_unique<Counted>();
  auto fight = std::make_unique<Counted>();
  // Each counted turn's allocations, from the strike that starts it to the next one.
  std::array<long, kCountedTurns> turns{};
  int turnsStruck = 0;
  bool struckThisWait = false;
  bool battleSeen = false;
  bool battleEnded = false;
  const auto close = [&] {
    phase = Phase::Done;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  whileRunning = [&](int) {
    if (phase == Phase::Done) return;
    battle::system_t* system = battle::current_system();
    if (system == nullptr) {
      if (battleSeen) {
        battleEnded = true;
        close();
      }
      return;
    }
    if (!battleSeen) TickEveryFrame();
    battleSeen = true;
    // One count per presented frame; a loop call without a new frame adds nothing.
    const bool newFrame = device.presented != seenFrames;
    seenFrames = device.presented;
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    const bool waits = node && node->command_wait && !node->is_busy();
    switch (phase) {
      case Phase::Waiting:
        if (waits) phase = Phase::Idle;
        break;
      case Phase::Idle:
        if (!newFrame) break;
        if (++inPhase > kIdleWarmFrames) idle->add(device.lastFrame);
        if (inPhase == kIdleWarmFrames + kIdleCountedFrames) {
          phase = Phase::Fight;
          // The turns are about what the battle and its view do: one frame in eight is drawn, as
          // the frame driver's own skip leaves frames undrawn, and the software rasteriser no
          // longer takes most of the test's time. A presented frame counts the undrawn ones
          // before it.
          DrawOneFrameIn(8);
        }
        break;
      case Phase::Fight:
        if (newFrame && turnsStruck > kWarmTurns) {
          fight->add(device.lastFrame);
          turns[turnsStruck - kWarmTurns - 1] += device.lastFrame;
        }
        if (!waits) {
          struckThisWait = false;
        } else if (!struckThisWait) {
          if (turnsStruck == kWarmTurns + kCountedTurns) return close();
          // Enter strikes the rat the player faces, a press and a release between two frames.
          test_support::PushKey(SDL_SCANCODE_RETURN, true);
          test_support::PushKey(SDL_SCANCODE_RETURN, false);
          struckThisWait = true;
          ++turnsStruck;
        }
        break;
      case Phase::Done:
        break;
    }
  };
  // The counts are per frame and per turn, however long the game's clock says a frame or a turn took.
  RunTheGameClockFaster(4);
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  SetFrameDevice(nullptr);

  ASSERT_TRUE(battleSeen) << "the start script's battle never ran";
  EXPECT_FALSE(battleEnded) << "the battle ended before the counted turns did";
  ASSERT_EQ(idle->frames, kIdleCountedFrames) << "the battle never waited for the player long enough";
  EXPECT_EQ(idle->allocations, 0) << "while the battle waits, over " << idle->frames << " warm frames, at most "
                                  << idle->worst << " in one";
  ASSERT_EQ(turnsStruck, kWarmTurns + kCountedTurns) << "the fight never came to its counted turns";
  const long median = fight->median();
  EXPECT_LE(median, kMostInTheMedianFrame) << "in the median frame of " << kCountedTurns << " warm turns";
  EXPECT_LE(fight->allocations, kMostPerTurn * kCountedTurns)
      << "over " << kCountedTurns << " warm turns (" << fight->frames << " frames), at most " << fight->worst
      << " in one frame";
  std::array<long, kCountedTurns> sortedTurns = turns;
  std::sort(sortedTurns.begin(), sortedTurns.end());
  const long middleTurn = sortedTurns[(kCountedTurns - 1) / 2];
  EXPECT_LE(middleTurn, kMostInTheMiddleTurn) << "in the middle turn of " << kCountedTurns << " warm turns";
  EXPECT_LE(sortedTurns.front(), kMostInTheQuietestTurn) << "in the quietest of " << kCountedTurns << " warm turns";
  RecordProperty("idle_allocations", static_cast<int>(idle->allocations));
  RecordProperty("fight_middle_turn", static_cast<int>(middleTurn));
  std::string eachTurn;
  for (const long turn : turns) eachTurn += (eachTurn.empty() ? "" : " ") + std::to_string(turn);
  RecordProperty("fight_turns", eachTurn);
  RecordProperty("fight_allocations", static_cast<int>(fight->allocations));
  RecordProperty("fight_frames", static_cast<int>(fight->frames));
  RecordProperty("fight_median_frame", static_cast<int>(median));
  RecordProperty("fight_worst_frame", static_cast<int>(fight->worst));
}

}  // namespace
