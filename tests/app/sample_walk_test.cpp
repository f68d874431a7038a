// The player's walk in the sample battle, on the built sample archive and through the real
// start-up: a held arrow key walks the player cell to cell, each step seen between the cells, at
// the walking pace rather than once a frame, and the enemies step after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/unit/object.h"
#include "interface/actor/actor.h"
#include "interface/view/view_facade.h"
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

TEST_F(RealStartup, AHeldArrowKeyWalksThePlayerCellToCellAtTheWalkingPace) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  // A small window keeps the software rasteriser's frames quick; nothing here depends on the size.
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
  real_startup::BattleVisit visit;
  double heldAt = -1.0;
  bool released = false;
  battle::grid_point_t cell{};
  int steps = 0;
  int stepsBeforeArrival = 0;
  bool seenBetweenCells = false;
  bool enemyWalked = false;
  std::map<std::int32_t, battle::grid_rect_t> enemyAreas;
  std::ostringstream trace;
  whileRunning = [&](int call) {
    battle::system_t* system = visit.battle(call);
    if (system == nullptr) return;
    const std::shared_ptr<battle::unit::unit_t> player = system->find_player_unit();
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    auto* facade = dynamic_cast<velkor::Interface::view_facade_t*>(system->view.get());
    if (!player || !node || facade == nullptr) return;
    const std::shared_ptr<velkor::Interface::actor_t> actor = facade->view->find_actor(player->serial);
    if (!actor) return;
    if (heldAt < 0.0) {
      if (!node->command_wait || node->is_busy()) return;
      cell = {player->area.x0, player->area.z0};
      for (const auto& [serial, unit] : system->units)
        if ((unit->type & 0x100) != 0) enemyAreas[serial] = unit->area;
      heldAt = battle::main_clock();
      test_support::PushKey(SDL_SCANCODE_DOWN, true);
      return;
    }
    const battle::grid_point_t now{player->area.x0, player->area.z0};
    if (now != cell) {
      // A held key gives the next step only once the figure has walked the last one (the first
      // step is measured from where the battle stood the figure up).
      ++steps;
      const float left = PlanarDistance(actor->position(), cell);
      trace << "at " << battle::main_clock() - heldAt << " step " << steps << " to " << now.x << "," << now.z << ", the figure " << left
            << " from the cell it left\n";
      if (steps > 1 && left > 0.5f) ++stepsBeforeArrival;
      cell = now;
    } else if (steps > 0 && PlanarDistance(actor->position(), cell) > 0.5f) {
      seenBetweenCells = true;
    }
    for (const auto& [serial, unit] : system->units) {
      const auto before = enemyAreas.find(serial);
      if (before != enemyAreas.end() && before->second != unit->area) enemyWalked = true;
    }
    if (!released && (steps >= 3 || battle::main_clock() - heldAt > 30.0)) {
      test_support::PushKey(SDL_SCANCODE_DOWN, false);
      released = true;
      return;
    }
    if (released && node->command_wait && !node->is_busy()) visit.close();
  };
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit, 600));
  ASSERT_TRUE(visit.seen) << "the sample scene never reached its battle";
  ASSERT_TRUE(released) << "the battle never waited for the player";
  SCOPED_TRACE(trace.str());
  EXPECT_GE(steps, 2) << "the held key walks on";
  EXPECT_EQ(stepsBeforeArrival, 0) << "a step started before the figure had walked the last";
  EXPECT_TRUE(seenBetweenCells) << "the player walks rather than jumps";
  EXPECT_TRUE(enemyWalked) << "the enemies step in the player's turns";
}

}  // namespace
