// Healing in the sample battle reaches the party: the player's First Aid, used as the battle
// menu uses it, heals the hurt companion in front and says so; the healer companion, fighting
// beside a hurt party, heals within a few turns of the battle's own turn loop. Both motions ask
// for the heal effects they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/orders.h"
#include "battle/act/motion/screen_parts.h"
#include "battle/core/system.h"
#include "battle/logic/context/use_context.h"
#include "battle/npc/npc_turn.h"
#include "battle/npc/skill_pick_loop.h"
#include "battle/stratum/grid.h"
#include "battle/turn/player_commands.h"
#include "battle/turn/turn_services.h"
#include "battle/turn/turn_step.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/script_bodies/battle_status_bodies.h"
#include "data/sections/game_sections.h"
#include "tests/battle/act/action_log_lines.h"
#include "tests/battle/act/motion_effect_ids.h"
#include "tests/battle/sample_archive_fixture.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "vlib/files/resource_names.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace sample_heals_test {

namespace act = velkor::battle::act;
namespace battle = velkor::battle;
namespace info = velkor::info;
namespace logic = velkor::battle::logic;

constexpr std::int32_t kPlayer = 10;
constexpr std::int32_t kFighter = 20;
constexpr std::int32_t kHealer = 21;
constexpr std::int32_t kFirstAid = 0x10000611;
constexpr std::int32_t kAreaHeal = 0x10000601;
constexpr std::int32_t kHealEffect = 348;
constexpr std::int32_t kAreaHealEffect = 23;
constexpr std::int32_t kCaveRat = 0x21000101;
constexpr int kTurns = 12;

std::string Hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// Library effect ids the skill's motion asks for when a unit of `race` plays it.
std::set<std::int32_t> RequestedEffects(std::int32_t race, std::int32_t skill_id) {
  const info::skillinf_t* skill = info::find_skillinf(skill_id);
  return skill != nullptr ? battle_test::SkillEffectIds(race, *skill) : std::set<std::int32_t>{};
}

std::int32_t RaceOf(const battle::unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id : 0; }

// The sample's first floor as its battle script sets it up: the player with both companions,
// placed next to the player. The battle is released afterwards.
class SampleHeals : public battle_test::SampleArchiveTest {
 protected:
  void SetUp() override {
    battle_test::SampleArchiveTest::SetUp();
    if (HasFatalFailure()) return;
    saved_services_ = battle::turn::turn_services();
    saved_runner_ = logic::install_turn_runner({});
    logic::install_turn_runner(saved_runner_);
    saved_executor_ = battle::npc::npc_skill_executor();
    battle::npc::npc_skill_executor() = [this](battle::npc::skill_execution_t& call) {
      const std::vector<double> before = PartyHp();
      const double foe_before = FoeHp();
      const std::int32_t result = saved_executor_(call);
      if (result != 0 && call.context.skill != nullptr)
        uses_.push_back({RaceOf(call.unit), call.context.skill->id, before, PartyHp(), foe_before, FoeHp()});
      return result;
    };
    system_ = battle_test::StartSampleFirstFloorWithCompanions(kPlayer, {kFighter, kHealer});
    ASSERT_NE(system_, nullptr);
    player_ = system_->get_player();
    ASSERT_NE(player_, nullptr);
    companions_ = battle_test::CompanionsByRace(*system_);
    ASSERT_NE(companions_[kFighter], nullptr) << "the fighter is not placed";
    ASSERT_NE(companions_[kHealer], nullptr) << "the healer is not placed";
    battle::turn::install_turn_services({});
    battle::npc::install_npc_turns();
    logic::install_turn_runner(battle::turn::step_turn);
  }
  void TearDown() override {
    player_.reset();
    companions_.clear();
    foe_.reset();
    battle::battle_process().release_body();
    battle::npc::npc_skill_executor() = saved_executor_;
    logic::install_turn_runner(saved_runner_);
    battle::turn::install_turn_services(saved_services_);
    battle_test::SampleArchiveTest::TearDown();
  }

  // The player's, the fighter's and the healer's HP.
  std::vector<double> PartyHp() const {
    std::vector<double> hp;
    hp.push_back(player_ ? player_->get_raw_hp() : 0.0);
    for (const std::int32_t race : {kFighter, kHealer}) {
      const auto found = companions_.find(race);
      hp.push_back(found != companions_.end() && found->second ? found->second->get_raw_hp() : 0.0);
    }
    return hp;
  }

  double FoeHp() const { return foe_ ? foe_->get_raw_hp() : 0.0; }

  // Turns the player to face the unit, which must stand next to it.
  void Face(const battle::unit::unit_t& unit) {
    for (std::int32_t dir = 0; dir < 8; ++dir) {
      const battle::grid_point_t& step = battle::dir_step(static_cast<std::uint32_t>(dir));
      if (player_->area.x0 + step.x == unit.area.x0 && player_->area.z0 + step.z == unit.area.z0) {
        player_->dir = dir;
        return;
      }
    }
    ADD_FAILURE() << "race " << RaceOf(unit) << " does not stand next to the player";
  }

  // A cave rat on a free cell next to the unit, unless one placed before still stands there.
  void PlaceFoeBeside(const battle::unit::unit_t& unit) {
    if (foe_ && foe_->get_raw_hp() >= 1.0 && system_->units.count(foe_->serial) != 0 &&
        std::max(std::abs(foe_->area.x0 - unit.area.x0), std::abs(foe_->area.z0 - unit.area.z0)) == 1)
      return;
    const info::unitinf_t* rat = info::find_unitinf(kCaveRat);
    ASSERT_NE(rat, nullptr);
    for (std::int32_t dir = 0; dir < 8; ++dir) {
      const battle::grid_point_t& step = battle::dir_step(static_cast<std::uint32_t>(dir));
      const battle::grid_point_t cell{unit.area.x0 + step.x, unit.area.z0 + step.z};
      if (!system_->can_enter(cell, rat->id, 1, rat->kind, false)) continue;
      foe_ = system_->add_npc_unit(*rat, cell, 6, 1, 1, false, false, true, nullptr, 0, 0).unit;
      ASSERT_NE(foe_, nullptr);
      return;
    }
    FAIL() << "no free cell beside race " << RaceOf(unit);
  }

  struct use_t {
    std::int32_t race;
    std::int32_t skill;
    std::vector<double> hp_before;
    std::vector<double> hp_after;
    double foe_before;
    double foe_after;
  };

  scene_test::ScopedFakes fakes_;
  battle::system_t* system_ = nullptr;
  std::shared_ptr<battle::unit::player_unit_t> player_;
  std::map<std::int32_t, std::shared_ptr<battle::unit::valet_unit_t>> companions_;
  std::shared_ptr<battle::unit::unit_t> foe_;
  battle::turn::turn_services_t saved_services_;
  logic::turn_runner_t saved_runner_;
  battle::npc::skill_executor_t saved_executor_;
  // Every skill a computer-controlled unit used, with the party's HP around the use.
  std::vector<use_t> uses_;
};

// The battle menu's Skills command submits a plain context for the record, which the turn runs
// as the act command; the companion the player faces is healed, the one beside it is not.
TEST_F(SampleHeals, FirstAidHealsTheHurtCompanionInFrontAndSaysSo) {
  const info::skillinf_t* aid = info::find_skillinf(kFirstAid);
  ASSERT_TRUE(aid != nullptr && aid->id == kFirstAid);
  battle::unit::valet_unit_t& fighter = *companions_[kFighter];
  battle::unit::valet_unit_t& healer = *companions_[kHealer];
  Face(fighter);
  fighter.store_valet_hp(1.0);
  healer.store_valet_hp(1.0);
  const std::int32_t mp = battle::unit::get_player_mp();

  logic::use_context_t use(aid, 0, {}, 0);
  const act::orders_t orders = logic::act_with_context(*player_, false, use);

  EXPECT_GT(fighter.get_raw_hp(), 1.0) << "the companion in front is not healed";
  EXPECT_EQ(healer.get_raw_hp(), 1.0) << "the companion beside the player is out of range";
  EXPECT_LT(battle::unit::get_player_mp(), mp) << "the skill's MP is paid";
  const std::vector<std::string> lines = battle_test::ActionLogLines(orders);
  std::string shown;
  for (const std::string& line : lines) shown += "\n  " + line;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("regained") != std::string::npos && line.find("HP") != std::string::npos;
                          }))
      << "no line tells the recovery among:" << shown;
  EXPECT_EQ(RequestedEffects(kPlayer, kFirstAid).count(kHealEffect), 1u);
}

// In a fight, through the turn loop with the player waiting: with a foe beside it, the healer
// uses its heal on the hurt party within a few turns, and the heal raises a hurt unit's HP.
TEST_F(SampleHeals, TheHealerHealsTheHurtPartyInAFightWithinAFewTurns) {
  struct case_t {
    const char* what;
    bool player_hurt;
    bool fighter_hurt;
  };
  const case_t cases[] = {
      {"the player hurt", true, false},
      {"the fighter hurt", false, true},
      {"both hurt", true, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(PlaceFoeBeside(*companions_[kHealer]));
    uses_.clear();
    battle::unit::valet_unit_t& fighter = *companions_[kFighter];
    player_->store_hp(player_->get_max_hp());
    fighter.store_valet_hp(fighter.get_max_hp());
    const auto heal = [](const use_t& use) { return use.race == kHealer && use.skill == kAreaHeal; };
    for (int turn = 0; turn < kTurns && std::none_of(uses_.begin(), uses_.end(), heal); ++turn) {
      // The foe's blows would fell the hurt: they are kept at a quarter of their HP.
      if (c.player_hurt) player_->store_hp(player_->get_max_hp() / 4.0);
      if (c.fighter_hurt) fighter.store_valet_hp(fighter.get_max_hp() / 4.0);
      system_->companions_pending = true;
      system_->enemies_pending = true;
      std::int32_t facing = player_->dir;
      battle::turn::step_turn(*player_, logic::stay(*player_, &facing), false, false);
    }
    std::string seen;
    for (const use_t& use : uses_) seen += std::to_string(use.race) + ":" + Hex(use.skill) + " ";
    const auto used = std::find_if(uses_.begin(), uses_.end(), heal);
    ASSERT_NE(used, uses_.end()) << "used: " << seen;
    const bool player_healed = used->hp_after[0] > used->hp_before[0];
    const bool fighter_healed = used->hp_after[1] > used->hp_before[1];
    EXPECT_TRUE((c.player_hurt && player_healed) || (c.fighter_hurt && fighter_healed))
        << "HP before " << used->hp_before[0] << ", " << used->hp_before[1] << " after " << used->hp_after[0]
        << ", " << used->hp_after[1];
  }
  EXPECT_EQ(RequestedEffects(kHealer, kAreaHeal).count(kAreaHealEffect), 1u);
}

// The healer's heal is for its side: with the party unhurt and a hurt foe in front of it for
// several turns, it never heals the foe.
TEST_F(SampleHeals, TheHealerNeverHealsAFoe) {
  ASSERT_NO_FATAL_FAILURE(PlaceFoeBeside(*companions_[kHealer]));
  battle::unit::valet_unit_t& healer = *companions_[kHealer];
  for (int turn = 0; turn < kTurns; ++turn) {
    player_->store_hp(player_->get_max_hp());
    for (const std::int32_t race : {kFighter, kHealer}) companions_[race]->store_valet_hp(companions_[race]->get_max_hp());
    ASSERT_NO_FATAL_FAILURE(PlaceFoeBeside(healer));
    foe_->set_hp(std::max(1.0, foe_->get_max_hp() / 4.0), false, 0.0);
    for (std::int32_t dir = 0; dir < 8; ++dir) {
      const battle::grid_point_t& step = battle::dir_step(static_cast<std::uint32_t>(dir));
      if (healer.area.x0 + step.x == foe_->area.x0 && healer.area.z0 + step.z == foe_->area.z0) healer.dir = dir;
    }
    system_->companions_pending = true;
    system_->enemies_pending = true;
    std::int32_t facing = player_->dir;
    battle::turn::step_turn(*player_, logic::stay(*player_, &facing), false, false);
  }
  for (const use_t& use : uses_)
    if (use.race == kHealer && use.skill == kAreaHeal) {
      EXPECT_LE(use.foe_after, use.foe_before) << "the heal raised the foe's HP";
    }
}

}  // namespace sample_heals_test
