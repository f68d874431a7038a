// A companion brought down in the sample battle falls in the blow that brings it down: it leaves
// the floor then, and it is not settled as a beaten enemy, so the party earns nothing for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/logs/log_orders.h"
#include "battle/act/orders.h"
#include "battle/core/system.h"
#include "battle/logic/context/use_context.h"
#include "battle/npc/skill_pick_loop.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/party/valet_records.h"
#include "data/script_bodies/battle_status_bodies.h"
#include "data/sections/game_sections.h"
#include "tests/battle/sample_archive_fixture.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "vlib/records/info_lookups.h"

namespace sample_companion_defeat_test {

namespace act = velkor::battle::act;
namespace battle = velkor::battle;
namespace info = velkor::info;
namespace logic = velkor::battle::logic;

constexpr std::int32_t kPlayer = 10;
constexpr std::int32_t kFighter = 20;
constexpr std::int32_t kHealer = 21;
constexpr std::int32_t kTunnelRat = 0x21000140;
// An attack may miss: the blow is tried this often before the test gives up.
constexpr int kSwings = 30;

// The party's experience: the player's, then each companion record's.
struct experience_t {
  std::int32_t player;
  std::int32_t fighter;
  std::int32_t healer;
  bool operator==(const experience_t&) const = default;
};

std::int32_t CompanionExperience(std::int32_t race) {
  const velkor::data::valet_record_t* record = velkor::data::find_valet(race);
  return record != nullptr ? record->level.experience : -1;
}

experience_t PartyExperience() {
  return {velkor::data::player_progress().experience, CompanionExperience(kFighter), CompanionExperience(kHealer)};
}

// Every line of the log orders among the orders: what the defeat settlements wrote.
std::vector<std::string> SettlementLines(const act::orders_t& orders) {
  std::vector<std::string> lines;
  for (const auto& order : orders)
    if (const auto* log = dynamic_cast<const act::log_t*>(order.get()))
      lines.insert(lines.end(), log->lines.begin(), log->lines.end());
  return lines;
}

const act::subject_t* SubjectOf(const act::orders_t& orders, std::int32_t serial) {
  for (const auto& order : orders)
    if (const auto* action = dynamic_cast<const act::action_t*>(order.get()))
      for (const act::subject_t& subject : action->subjects)
        if (subject.serial == serial) return &subject;
  return nullptr;
}

// The sample's first floor with the player and both companions, as the battle script starts it,
// and a tunnel rat beside the healer, facing it.
class SampleCompanionDefeat : public battle_test::SampleArchiveTest {
 protected:
  void SetUp() override {
    battle_test::SampleArchiveTest::SetUp();
    if (HasFatalFailure()) return;
    system_ = battle_test::StartSampleFirstFloorWithCompanions(kPlayer, {kFighter, kHealer});
    ASSERT_NE(system_, nullptr);
    auto companions = battle_test::CompanionsByRace(*system_);
    healer_ = companions[kHealer];
    fighter_ = companions[kFighter];
    ASSERT_NE(healer_, nullptr) << "the healer is not placed";
    ASSERT_NE(fighter_, nullptr) << "the fighter is not placed";
    ASSERT_NO_FATAL_FAILURE(PlaceRatBesideHealer());
  }
  void TearDown() override {
    rat_.reset();
    healer_.reset();
    fighter_.reset();
    battle::battle_process().release_body();
    battle_test::SampleArchiveTest::TearDown();
  }

  static bool Beside(const battle::unit::unit_t& unit, battle::grid_point_t cell) {
    return std::max(std::abs(unit.area.x0 - cell.x), std::abs(unit.area.z0 - cell.z)) <= 1;
  }

  // On a cell next to the healer alone, so that only the healer stands in its reach.
  void PlaceRatBesideHealer() {
    const info::unitinf_t* rat = info::find_unitinf(kTunnelRat);
    ASSERT_NE(rat, nullptr);
    for (std::int32_t dir = 0; dir < 8; ++dir) {
      const battle::grid_point_t& step = battle::dir_step(static_cast<std::uint32_t>(dir));
      const battle::grid_point_t cell{healer_->area.x0 + step.x, healer_->area.z0 + step.z};
      if (!system_->can_enter(cell, rat->id, 1, rat->kind, false)) continue;
      if (Beside(*system_->get_player(), cell) || Beside(*fighter_, cell)) continue;
      rat_ = system_->add_npc_unit(*rat, cell, 6, 1, 1, false, false, true, nullptr, 0, 0).unit;
      ASSERT_NE(rat_, nullptr);
      rat_->dir = (dir + 4) % 8;
      return;
    }
    FAIL() << "no free cell beside the healer";
  }

  // The rat's plain attack, run as the enemy turn runs a chosen skill; its orders.
  act::orders_t RatStrikes() {
    act::orders_t orders;
    std::shared_ptr<act::action_t> action;
    logic::use_context_t context(rat_->get_normal_attack().skillinf, 0, {}, 0);
    battle::npc::skill_execution_t call{orders, action, *rat_, 0, context, nullptr, 0, 0, 0x03,
                                        nullptr, nullptr, nullptr, -1, -1};
    battle::npc::npc_skill_executor()(call);
    return orders;
  }

  // Swings at the healer, kept at 1 HP, until a blow lands; that blow's orders.
  act::orders_t RatFellsHealer() {
    for (int swing = 0; swing < kSwings; ++swing) {
      healer_->store_valet_hp(1.0);
      act::orders_t orders = RatStrikes();
      const act::subject_t* hit = SubjectOf(orders, healer_->serial);
      if (hit != nullptr && hit->hp.set) return orders;
    }
    ADD_FAILURE() << "the rat never hit the healer";
    return {};
  }

  scene_test::ScopedFakes fakes_;
  battle::system_t* system_ = nullptr;
  std::shared_ptr<battle::unit::valet_unit_t> fighter_;
  std::shared_ptr<battle::unit::valet_unit_t> healer_;
  std::shared_ptr<battle::unit::unit_t> rat_;
};

// The blow that takes the healer to 0 HP fells it then: its record is marked gone (the log's
// "<unit> fell.") and it leaves the floor; the party earns no experience for its own member.
TEST_F(SampleCompanionDefeat, ACompanionBroughtToZeroFallsInThatBlowAndEarnsThePartyNothing) {
  ASSERT_NE(rat_->get_normal_attack().skillinf, nullptr);
  const experience_t before = PartyExperience();
  const std::int32_t serial = healer_->serial;

  const act::orders_t orders = RatFellsHealer();
  ASSERT_FALSE(HasFailure());

  EXPECT_LT(healer_->get_raw_hp(), 1.0);
  const act::subject_t* fallen = SubjectOf(orders, serial);
  ASSERT_NE(fallen, nullptr);
  EXPECT_TRUE(fallen->dead) << "the blow's record does not tell the fall";
  EXPECT_EQ(fallen->gone, 1);
  EXPECT_EQ(system_->units.count(serial), 0u) << "the fallen healer stays on the floor";
  for (auto companion = system_->first_companion(true); companion;
       companion = system_->next_companion(dynamic_cast<battle::unit::valet_unit_t&>(*companion), true))
    EXPECT_NE(companion->serial, serial) << "the fallen healer is still counted among the living";
  EXPECT_EQ(PartyExperience(), before) << "the party was paid for its own companion";
  for (const std::string& line : SettlementLines(orders))
    EXPECT_EQ(line.find("Defeated"), std::string::npos) << "the companion is settled as an enemy: " << line;
}

}  // namespace sample_companion_defeat_test
