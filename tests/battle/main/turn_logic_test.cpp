// The turn logic's parts as the start-up checks them: a part nobody installed is named, also after
// the copy-and-extend the turn library and the sight install theirs by, and the rules' own parts
// never count as missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/main/turn_logic.h"
#include "tests/support/idle_turn_logic.h"

namespace {

namespace battle = velkor::battle;

class TurnLogicParts : public ::testing::Test {
 protected:
  void TearDown() override { battle::install_turn_logic(saved_); }
  battle::turn_logic_t saved_ = battle::turn_logic();
};

TEST_F(TurnLogicParts, APartNobodyInstalledStaysNamedUntilItIsInstalled) {
  battle::install_turn_logic({});
  const std::vector<std::string> all{"prepare_turn",     "step_turn",       "step_move",
                                     "run_without_command", "open_player_turn", "update_sight",
                                     "apply_use",        "run_free_action", "apply_object_skill"};
  EXPECT_EQ(battle::missing_turn_logic(), all);

  // As the sight installs its part: the installed logic copied, one part set, installed again.
  battle::turn_logic_t logic = battle::turn_logic();
  logic.update_sight = [](battle::system_t&, battle::unit::unit_t&) { return battle::act::orders_t{}; };
  battle::install_turn_logic(std::move(logic));
  std::vector<std::string> rest = all;
  std::erase(rest, "update_sight");
  EXPECT_EQ(battle::missing_turn_logic(), rest);

  battle::install_turn_logic(test_support::with_idle_turns({}));
  EXPECT_EQ(battle::missing_turn_logic(), std::vector<std::string>{});
  EXPECT_TRUE(test_support::any_idle_turn_part(battle::turn_logic()));
}

}  // namespace
