// The sample battle's spell casters as a player meets them, on the built sample archive and
// through the real start-up: the scene is read to its battle, then the two casters of three spells
// and the Storm Witch are brought beside the player, who waits there with the skip key held, and
// within a few turns the Imp and the Sage show every spell they cast, and the Witch her curse rain,
// fortune and whirlwind. The battle's seeds come from the script's integers, so every run meets
// the same casts. (All ten of the Witch's spells and the Magma Heart's eight need some thirty turns,
// each of many seconds here: their turns are checked without the view, beside the other enemies'.)
//
// Along the way the program log never says that a service is "not available yet".
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/window/window_messages.h"
#include "battle/command/command_actions.h"
#include "battle/command/command_state.h"
#include "battle/core/system.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "data/sections/latest_result.h"
#include "tests/app/effect_id_recorder.h"
#include "tests/app/real_startup.h"
#include "tests/support/sdl_events.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::EffectIdRecorder;
using real_startup::RealStartup;
using real_startup::whileRunning;

// Turns the player waits beside the casters before their spells are counted.
constexpr int kTurnsBeside = 12;
constexpr double kKeptHp = 9999.0;

struct caster_t {
  std::int32_t race;
  const char* name;
  std::set<std::int32_t> spells;  // the effect ids its spells ask for
};

const caster_t kCasters[] = {
    {0x21000105, "Alchemist Imp", {211, 212, 88}},
    {0x21000106, "Frost Sage", {425, 424, 345}},
    // Of the Storm Witch's ten spells, those a player beside her met too seldom: the curse rain,
    // the fortune and the whirlwind.
    {0x21000172, "Storm Witch", {422, 726, 35}},
};

// The ASCII text of the program log, which is UTF-16LE.
std::string ProgramLogText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (bytes[i + 1] == 0) text.push_back(bytes[i]);
  return text;
}

std::shared_ptr<battle::unit::unit_t> UnitOfRace(battle::system_t& system, std::int32_t race) {
  for (const auto& [serial, unit] : system.units)
    if (unit && unit->info != nullptr && unit->info->id == race && unit->get_raw_hp() >= 1.0) return unit;
  return nullptr;
}

// Moves the unit onto a free cell next to the player and shows it there at once.
bool BringBeside(battle::system_t& system, battle::unit::unit_t& player,
                 const std::shared_ptr<battle::unit::unit_t>& unit) {
  const battle::grid_point_t at{player.area.x0, player.area.z0};
  for (const auto& [dx, dz] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}, std::pair{1, 1},
                               std::pair{-1, 1}, std::pair{1, -1}, std::pair{-1, -1}}) {
    const battle::grid_point_t cell{at.x + dx, at.z + dz};
    if (!battle::logic::cell_is_free(system, *unit, cell)) continue;
    battle::logic::move_area_to(*unit, cell);
    battle::act::orders_t orders;
    battle::logic::queue_immediate_move(orders, *unit);
    battle::play_orders(system, orders);
    return true;
  }
  return false;
}

TEST_F(RealStartup, TheImpTheSageAndTheWitchCastTheirSpellsWithinAFewTurnsBesideThePlayer) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  // A small window keeps the software rasteriser's frames, and with them the battle, quick.
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
  DrawTheFieldPlainly();
  real_startup::BattleVisit visit;
  std::optional<EffectIdRecorder> effects;
  int waited = -1;  // -1: the casters are not beside the player yet
  bool battleRunning = false;
  std::map<std::string, int> completed;  // by caster, the turn by which every spell was seen
  std::ostringstream trace;
  whileRunning = [&](int call) {
    if (!effects) effects.emplace();
    battle::system_t* system = visit.battle(call);
    if (system == nullptr) return;
    // Nothing here reads a pixel: the battle draws one frame in 32.
    if (!battleRunning) {
      TickEveryFrame();
      DrawOneFrameIn(32);
    }
    battleRunning = true;
    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    const std::shared_ptr<battle::unit::unit_t> player = system->find_player_unit();
    if (!player || player->get_raw_hp() < 1.0) return visit.close();
    if (!node || !node->command_wait || node->is_busy() || velkor::data::latest_result().result != -1) return;
    std::vector<std::shared_ptr<battle::unit::unit_t>> casters;
    for (const caster_t& wanted : kCasters) casters.push_back(UnitOfRace(*system, wanted.race));
    if (waited < 0) {
      for (std::size_t i = 0; i < casters.size(); ++i)
        if (!casters[i] || !BringBeside(*system, *player, casters[i]))
          trace << kCasters[i].name << " could not be brought beside the player\n";
      // The skip key speeds the battle's playback up, as a player holding it would.
      test_support::PushKey(SDL_SCANCODE_LCTRL, true);
      effects->clear();
      waited = 0;
    }
    for (std::size_t i = 0; i < casters.size(); ++i) {
      bool all = true;
      for (const std::int32_t id : kCasters[i].spells) all = all && effects->ids().count(id) != 0;
      if (all && completed.count(kCasters[i].name) == 0) completed[kCasters[i].name] = waited;
    }
    if (completed.size() == std::size(kCasters) || waited >= kTurnsBeside) {
      test_support::PushKey(SDL_SCANCODE_LCTRL, false);
      return visit.close();
    }
    // Both sides are kept far above their maximum HP, so that no blow of the fight ends it.
    player->set_hp(kKeptHp, false, player->get_max_hp());
    for (const std::shared_ptr<battle::unit::unit_t>& unit : casters)
      if (unit) unit->set_hp(kKeptHp, false, unit->get_max_hp());
    velkor::inputter::state_t frame;
    frame.active = frame.topmost = frame.running = frame.focused = frame.fresh = true;
    battle::run_command(*node, battle::command_parts(*node), frame, {2, -1});
    ++waited;
  };
  // The spells cast within the turns do not depend on how long the casts take in real time.
  RunTheGameClockFaster(4);
  int safetyQuit = -1;
  EXPECT_TRUE(RunGame(&safetyQuit, 900));
  ASSERT_TRUE(visit.seen) << "the sample scene never reached its battle";
  SCOPED_TRACE(trace.str());
  ASSERT_TRUE(effects.has_value());
  std::string needed;
  for (const auto& [name, turn] : completed) needed += name + ' ' + std::to_string(turn) + "; ";
  RecordProperty("turns_until_every_spell", needed);
  for (const caster_t& wanted : kCasters) {
    std::string missing;
    for (const std::int32_t id : wanted.spells)
      if (effects->ids().count(id) == 0) missing += ' ' + std::to_string(id);
    EXPECT_TRUE(missing.empty()) << wanted.name << " never cast, within " << waited
                                 << " turns beside the player, the spells of effects" << missing;
  }
  const std::string log = ProgramLogText(home.path() / "data/Ostrelan/marrowen_1/marrowen_1.log");
  EXPECT_EQ(log.find("not available yet"), std::string::npos) << log;
}

}  // namespace
