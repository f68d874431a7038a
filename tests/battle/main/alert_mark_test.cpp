// The alert mark: once the orders that showed newly noticed enemies have let their guard go, the
// controller forgets the notices and pops the exclamation over a player standing in a corridor,
// holding the next command back 0.8 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "tests/battle/main/main_fixture.h"

namespace {

class AlertMarkTest : public battle_test::MainNodeTest {
 protected:
  void SetUp() override {
    MainNodeTest::SetUp();
    // Room 1 on the left, a corridor leading out of it on the right.
    LoadFloor({
        "########",
        "#111...#",
        "#111####",
        "########",
    });
  }
  std::size_t Exclamations() const {
    const std::vector<std::string> played = Played();
    return static_cast<std::size_t>(std::count(played.begin(), played.end(), "pop_exclamation"));
  }
};

TEST_F(AlertMarkTest, TheExclamationWaitsForTheGuardAndPopsOnlyInACorridor) {
  struct Case {
    const char* name;
    velkor::battle::grid_point_t player;
    bool guard_held;
    std::size_t exclamations;
    bool notices_kept;
  };
  const Case cases[] = {
      {"corridor, orders played", {5, 1}, false, 1, false},
      {"corridor, orders still to play", {5, 1}, true, 0, true},
      {"room, orders played", {2, 1}, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto player = AddPlayer(c.player);
    MakeNode();
    View().play_log.clear();
    system_->noticed_enemies = {7};
    auto guard = std::make_shared<int>(0);
    system_->exclamation = guard;
    if (!c.guard_held) guard.reset();
    const double before = velkor::battle::main_clock();

    node_->input(state_);
    Drain();

    EXPECT_EQ(Exclamations(), c.exclamations);
    EXPECT_EQ(!system_->noticed_enemies.empty(), c.notices_kept);
    if (c.exclamations != 0) {
      const auto& log = View().play_log;
      const auto pop = std::find_if(log.begin(), log.end(), [](const auto& entry) {
        return entry.operation == "pop_exclamation";
      });
      ASSERT_NE(pop, log.end());
      EXPECT_EQ(pop->numbers, (std::vector<double>{5.0, 1.0})) << "over the player's cell";
      EXPECT_GE(node_->cooldown_until, before + 0.8);
      EXPECT_FALSE(node_->is_ready()) << "the next command waits";
    } else {
      EXPECT_EQ(node_->cooldown_until, 0.0);
    }
    system_->units.erase(player->serial);
  }
}

TEST_F(AlertMarkTest, NoNoticesPopNothing) {
  AddPlayer({5, 1});
  MakeNode();
  node_->input(state_);
  Drain();
  EXPECT_EQ(Exclamations(), 0u);
  EXPECT_EQ(node_->cooldown_until, 0.0);
}

}  // namespace
