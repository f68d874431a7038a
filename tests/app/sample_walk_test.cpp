// The player's walk in the sample battle, on the built sample archive and through the real
// start-up: a held arrow key walks the player cell to cell, each step seen between the cells, at
// the walking pace rather than once a frame, and the enemies step after it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/unit/object.h"
#include "interface/actor/actor.h"
#include "interface/view/view_facade.h"
#include "scene/node/inputter.h"
#include "tests/app/real_startup.h"
#include "tests/support/sdl_events.h"

namespace {

namespace battle = velkor::battle;
using real_startup::RealStartup;
using real_startup::whileRunning;

float PlanarDistance(const D3DXVECTOR3& position, battle::grid_point_t cell) {
  const battle::world_point_t centre = battle::grid_point_to_world(cell);
  const float dx = position.x - centre.x;
  const float dz = position.z - centre.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Served after every other input node of the battle, in each pass of its frames: after the main
// node has taken a command and before the view has advanced a figure, which is where the battle
// stood when it took the step. A timer's look comes a frame or more later, after the new walk
// has begun.
struct PassWatcher : velkor::inputter::node_t {
  explicit PassWatcher(std::function<void()> watch) : watch(std::move(watch)) { priority = INT32_MAX; }
  void input(const velkor::inputter::state_t&) override { watch(); }
  std::function<void()> watch;
};

TEST_F(RealStartup, AHeldArrowKeyWalksThePlayerCellToCellAtTheWalkingPace) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  // A small window keeps the software rasteriser's frames quick; nothing here depends on the size.
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
  // Quick frames run several of the battle's passes between two looks of the timer.
  DrawTheFieldPlainly();
  real_startup::BattleVisit visit;
  double heldAt = -1.0;
  double waitingSince = -1.0;
  bool released = false;
  battle::grid_point_t cell{};
  int steps = 0;
  int stepsBeforeArrival = 0;
  bool seenBetweenCells = false;
  bool enemyWalked = false;
  std::map<std::int32_t, battle::grid_rect_t> enemyAreas;
  std::ostringstream trace;
  std::shared_ptr<PassWatcher> watcher;

  const auto playerFigure = [](battle::system_t& system, std::shared_ptr<battle::unit::unit_t>& player)
      -> std::shared_ptr<velkor::Interface::actor_t> {
    player = system.find_player_unit();
    auto* facade = dynamic_cast<velkor::Interface::view_facade_t*>(system.view.get());
    if (!player || facade == nullptr) return nullptr;
    return facade->view->find_actor(player->serial);
  };
  // The pass in which the player's cell changed is the pass in which the battle took the step: the
  // figure must stand on the cell of the last step by then, its walk there ended.
  const auto watchThePass = [&] {
    battle::system_t* system = battle::current_system();
    if (system == nullptr || heldAt < 0.0) return;
    std::shared_ptr<battle::unit::unit_t> player;
    const std::shared_ptr<velkor::Interface::actor_t> actor = playerFigure(*system, player);
    if (!actor) return;
    const battle::grid_point_t now{player->area.x0, player->area.z0};
    if (now == cell) return;
    ++steps;
    const float left = PlanarDistance(actor->position(), cell);
    bool walking = false;
    for (const std::weak_ptr<void>& mover : actor->movers) walking = walking || !mover.expired();
    trace << "at " << battle::main_clock() - heldAt << " s step " << steps << " to " << now.x << "," << now.z
          << ", the figure " << left << " from the cell it left" << (walking ? ", still walking" : "") << "\n";
    // The figure ends its walk on the cell itself; a hundredth of a cell is the floats' rounding.
    if (left > 0.05f || walking) ++stepsBeforeArrival;
    cell = now;
  };

  whileRunning = [&](int call) {
    battle::system_t* system = visit.battle(call);
    if (system == nullptr) return;
    RunTheGameClockAtRealPace();
    std::shared_ptr<battle::unit::unit_t> player;
    const std::shared_ptr<velkor::Interface::actor_t> actor = playerFigure(*system, player);
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    if (!actor || !node) return;
    if (heldAt < 0.0) {
      if (!node->command_wait || node->is_busy()) return;
      cell = {player->area.x0, player->area.z0};
      for (const auto& [serial, unit] : system->units)
        if ((unit->type & 0x100) != 0) enemyAreas[serial] = unit->area;
      watcher = std::make_shared<PassWatcher>(watchThePass);
      system->inputs->insert(std::static_pointer_cast<velkor::inputter::node_t>(watcher));
      heldAt = battle::main_clock();
      test_support::PushKey(SDL_SCANCODE_DOWN, true);
      return;
    }
    if (steps > 0 && PlanarDistance(actor->position(), cell) > 0.5f) seenBetweenCells = true;
    for (const auto& [serial, unit] : system->units) {
      const auto before = enemyAreas.find(serial);
      if (before != enemyAreas.end() && before->second != unit->area) enemyWalked = true;
    }
    // The sample's walk down ends against a wall after two steps: the battle then waits for a
    // command the held key cannot give.
    if (!node->command_wait || node->is_busy()) waitingSince = -1.0;
    else if (waitingSince < 0.0) waitingSince = battle::main_clock();
    const bool walkEnded = waitingSince >= 0.0 && battle::main_clock() - waitingSince > 3.0;
    if (!released && (steps >= 3 || walkEnded || battle::main_clock() - heldAt > 30.0)) {
      test_support::PushKey(SDL_SCANCODE_DOWN, false);
      released = true;
      return;
    }
    if (released && node->command_wait && !node->is_busy()) visit.close();
  };
  // The scene that leads into the battle is read on a clock four times as fast; the battle runs
  // on the real one from the first call that sees it.
  RunTheGameClockFaster(4);
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  watcher.reset();
  ASSERT_TRUE(visit.seen) << "the sample scene never reached its battle";
  ASSERT_TRUE(released) << "the battle never waited for the player";
  SCOPED_TRACE(trace.str());
  EXPECT_GE(steps, 2) << "the held key walks on";
  EXPECT_EQ(stepsBeforeArrival, 0) << "a step started before the figure had walked the last";
  EXPECT_TRUE(seenBetweenCells) << "the player walks rather than jumps";
  EXPECT_TRUE(enemyWalked) << "the enemies step in the player's turns";
}

}  // namespace
