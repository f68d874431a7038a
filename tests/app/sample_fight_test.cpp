// The sample battle as a player meets it, on the built sample archive and through the real
// start-up: a new game from the title, the scene read to its end, then commands from a fixed list
// in the battle it calls until the fight has shown everything below. The player walks from the
// first room down the corridor into the room of a Tunnel Rat and strikes west, where the rat
// comes. Within those turns the enemy strikes the player, a companion strikes back, a skill is
// used, HP falls and an enemy falls and leaves the floor, and the battle log says each of these
// (the fall naming who defeated it); the sample's "kill" handler writes its line to the program
// log.
// The player fights wearing the sample sword and steps onto a hidden snare on the way: the effect
// ids the battle asks the effect library for show the sword's two swings, the snare and the
// tunnel rat's Rend.
//
// The battle is the same every run (its seeds come from the script's integers), so the list
// meets the same fight. A change of the floor or of the units' turns may send the rat elsewhere:
// the failure shows each turn's floor and the battle log, from which a new list is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
#include <vector>

#include "app/window/window_messages.h"
#include "battle/command/command_actions.h"
#include "battle/command/command_state.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/main/turn_logic.h"
#include "battle/unit/object.h"
#include "data/sections/latest_result.h"
#include "interface/hud/cockpit.h"
#include "interface/hud/pc_drawer.h"
#include "interface/view/view_facade.h"
#include "menu2/callback_menu.h"
#include "script/choices/links.h"
#include "tests/app/effect_id_recorder.h"
#include "tests/app/real_startup.h"

namespace {

namespace win = platform::win;
namespace battle = velkor::battle;
using real_startup::EffectIdRecorder;
using real_startup::Player;
using real_startup::RealStartup;
using real_startup::whileRunning;

// Down the first room's east side, along the corridor and into the rat's room, then west.
constexpr const char* kCommands =
    "DDRRRDDDRRRDDDDDD"
    "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL";

// One use as the battle log tells it: the line that names the user and what it did, then the
// damage lines that follow it.
struct use_t {
  std::string user;  // the coloured name as the log writes it
  std::string line;
  std::vector<std::string> damaged;  // coloured names of the units that took damage
};

constexpr const char* kPlayer = "[80ffff]Adventurer[]";
constexpr const char* kEnemyColour = "[ff8000]";
constexpr const char* kPartyColour = "[80ffff]";

// The lines of the battle's log history in their order of arrival.
std::vector<std::string> BattleLogLines(velkor::battle::system_t& system) {
  std::vector<std::string> lines;
  const auto* view = dynamic_cast<velkor::Interface::view_facade_t*>(system.view.get());
  if (view == nullptr) return lines;
  for (const velkor::Interface::log_entry_t& entry : view->view->cockpit_ptr->history)
    lines.push_back(entry.text.to_std_string());
  return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The coloured name a line starts with ("[rrggbb]Name[]"), empty when it starts otherwise.
std::string LeadingName(const std::string& line) {
  if (line.rfind('[', 0) != 0) return {};
  const std::size_t end = line.find("[]");
  return end == std::string::npos ? std::string() : line.substr(0, end + 2);
}

std::vector<use_t> UsesOf(const std::vector<std::string>& lines) {
  std::vector<use_t> uses;
  for (const std::string& line : lines) {
    const std::string name = LeadingName(line);
    if (name.empty()) continue;
    if (EndsWith(line, " struck!") || (line.find(" used ") != std::string::npos && EndsWith(line, "!"))) {
      uses.push_back({name, line, {}});
    } else if (line.find(" took ") != std::string::npos && EndsWith(line, " damage.") && !uses.empty()) {
      uses.back().damaged.push_back(name);
    }
  }
  return uses;
}

// The ASCII text of the program log, which is UTF-16LE.
std::string ProgramLogText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (bytes[i + 1] == 0) text.push_back(bytes[i]);
  return text;
}

bool IsEnemy(const std::string& name) { return name.rfind(kEnemyColour, 0) == 0; }
bool IsCompanion(const std::string& name) { return name.rfind(kPartyColour, 0) == 0 && name != kPlayer; }

struct shown_effect_t {
  std::int32_t id;
  const char* what;
};

// The fight shows its effects: the worn sword's two swings, the snares and the tunnel rat's Rend.
constexpr shown_effect_t kShownEffects[] = {
    {13, "the sword's first swing"}, {264, "the sword's fire explosion"}, {445, "the sword's talisman hold"},
    {388, "the sword's ring spiral"}, {194, "the sword skill"}, {469, "the spike snare"},
    {508, "a tunnel rat's critical hit"}, {557, "a tunnel rat's cut-in"},
};

// What the fight has shown so far, and each thing the test asks of it.
struct fight_seen_t {
  std::vector<std::string> lines;  // the battle log
  double playerStartHp = 0.0;
  double playerLowestHp = 0.0;
  std::int32_t lowestShownHp = std::numeric_limits<std::int32_t>::max();  // the player's HP block
  std::set<std::string> removed;  // names of enemies that left the floor

  std::string text() const {
    std::string all;
    for (const std::string& line : lines) all += line + '\n';
    return all;
  }

  bool anyUse(bool (*test)(const use_t&)) const {
    const std::vector<use_t> uses = UsesOf(lines);
    return std::any_of(uses.begin(), uses.end(), test);
  }
  static bool Hit(const use_t& use, bool (*test)(const std::string&)) {
    return std::any_of(use.damaged.begin(), use.damaged.end(), test);
  }
  bool enemyStruckThePlayer() const {
    return anyUse([](const use_t& use) {
      return IsEnemy(use.user) && Hit(use, [](const std::string& name) { return name == kPlayer; });
    });
  }
  bool companionStruckAnEnemy() const {
    return anyUse([](const use_t& use) { return IsCompanion(use.user) && Hit(use, IsEnemy); });
  }
  bool skillHit() const {
    return anyUse([](const use_t& use) { return use.line.find(" used [ff80ff]") != std::string::npos && !use.damaged.empty(); });
  }
  // The smallest blow the log gives the player; 0 when none.
  int smallestBlowToThePlayer() const {
    int smallest = 0;
    const std::string blow = std::string(kPlayer) + " took ";
    for (const std::string& line : lines)
      if (line.rfind(blow, 0) == 0) {
        const int amount = std::atoi(line.c_str() + blow.size());
        if (smallest == 0 || amount < smallest) smallest = amount;
      }
    return smallest;
  }
  bool enemyDefeated() const {
    const std::string all = text();
    for (const std::string& name : removed)
      if (all.find("Defeated [ff8000]" + name + "[]: ") != std::string::npos) return true;
    return false;
  }
  bool defeatCredited() const {
    const std::string all = text();
    for (const std::string& name : removed)
      if (all.find("[] defeated [ff8000]" + name + "[].") != std::string::npos) return true;
    return false;
  }
  static bool EveryEffectShown(const std::set<std::int32_t>& ids) {
    return std::all_of(std::begin(kShownEffects), std::end(kShownEffects),
                       [&ids](const shown_effect_t& effect) { return ids.count(effect.id) == 1; });
  }

  // Every check above holds: nothing later in the fight can change what the test finds.
  bool everything(const std::set<std::int32_t>& effectIds) const {
    const int smallestBlow = smallestBlowToThePlayer();
    return enemyStruckThePlayer() && companionStruckAnEnemy() && skillHit() && smallestBlow > 0 &&
           playerStartHp - playerLowestHp >= smallestBlow &&
           lowestShownHp < static_cast<std::int32_t>(playerStartHp) && enemyDefeated() && defeatCredited() &&
           EveryEffectShown(effectIds);
  }
};

TEST_F(RealStartup, TheSampleBattleIsAFightOfStrikesSkillsAndFalls) {
  std::filesystem::copy_file(MARROWEN_SAMPLE_PAK, program.path() / "sample.pak",
                             std::filesystem::copy_options::overwrite_existing);
  // The fight is about who strikes whom: a small window keeps the software rasteriser's frames,
  // and with them the battle's clock, near real time.
  WriteSettingDword(640, kMainSettingsKey, "ScreenWidth");
  WriteSettingDword(360, kMainSettingsKey, "ScreenHeight");
  DrawTheFieldPlainly();
  const std::filesystem::path programLog = home.path() / "data/Ostrelan/marrowen_1/marrowen_1.log";
  const std::string killHandled = "battle01: kill BtlParam = 0x21";
  const std::string commands = kCommands;
  std::size_t next = 0;
  int lastInput = -100;
  bool battleSeen = false;
  bool done = false;
  // The game was closed at a command wait because the fight had shown everything asked of it.
  bool everythingShown = false;
  fight_seen_t seen;
  std::map<std::int32_t, std::string> enemies;  // serial to name, of the enemies on the floor
  std::ostringstream trace;
  // Installed on the first frame: the start-up registers the library's arms before it, and the
  // battle's set-up makes the figures of the units it places.
  std::optional<EffectIdRecorder> effects;
  const auto close = [&] {
    done = true;
    win::PostMessage(mainWindow, kCloseNowMessage, 0, 0);
  };
  whileRunning = [&](int call) {
    if (done) return;
    if (!effects) effects.emplace();
    battle::system_t* system = battle::current_system();
    if (system == nullptr) {
      if (battleSeen) return close();
      real_startup::TakeTheScenarioOnward(call, lastInput);
      return;
    }
    // Nothing here reads a pixel: the battle draws one frame in 32.
    if (!battleSeen) {
      TickEveryFrame();
      DrawOneFrameIn(32);
    }
    battleSeen = true;
    seen.lines = BattleLogLines(*system);
    const std::shared_ptr<battle::unit::unit_t> player = system->find_player_unit();
    std::map<std::int32_t, std::string> now;
    for (const auto& [serial, unit] : system->units)
      if ((unit->type & 0x100) != 0) now[serial] = unit->get_name().c_str();
    for (const auto& [serial, name] : enemies)
      if (now.count(serial) == 0) seen.removed.insert(name);
    enemies = std::move(now);
    // A fallen player ends the fight: nothing is left for the commands to do.
    if (player && player->get_raw_hp() < 1.0) return close();
    if (player) {
      if (seen.playerStartHp == 0.0) seen.playerStartHp = seen.playerLowestHp = player->get_raw_hp();
      seen.playerLowestHp = std::min(seen.playerLowestHp, player->get_raw_hp());
      const auto* view = dynamic_cast<velkor::Interface::view_facade_t*>(system->view.get());
      const velkor::Interface::pc_drawer_t* block = view != nullptr ? view->view->cockpit_ptr->pc_drawer.get() : nullptr;
      if (block != nullptr && !std::isnan(block->hp.shown))
        seen.lowestShownHp = std::min(seen.lowestShownHp, block->hp.truncated());
    }

    const std::shared_ptr<battle::main_t> node = system->controller.lock();
    if (!player || !node || !node->command_wait || node->is_busy() || velkor::data::latest_result().result != -1)
      return;
    trace << "turn " << system->turn.turn_count << ":";
    for (const auto& [serial, unit] : system->units)
      trace << ' ' << (serial & 0xff) << '@' << unit->area.x0 << ',' << unit->area.z0 << '/' << unit->get_raw_hp();
    trace << '\n';
    // The rest of the commands could change none of the findings below.
    if (seen.everything(effects->ids()) && ProgramLogText(programLog).find(killHandled) != std::string::npos) {
      everythingShown = true;
      return close();
    }
    if (next >= commands.size()) return close();

    // The command the arrow key gives: the step when the way is free; else a turn that way and
    // the strike of the confirm key (at the rat when it blocks the way, at the wall after it).
    velkor::inputter::state_t frame;
    frame.active = frame.topmost = frame.running = frame.focused = frame.fresh = true;
    battle::command_parts_t& parts = battle::command_parts(*node);
    const auto toward = static_cast<std::int32_t>(std::string("U?R?D?L").find(commands[next++]));
    const std::int32_t step = battle::turn_logic().player_step_direction(*system, *player, toward,
                                                                         std::numeric_limits<float>::quiet_NaN());
    if (step != -1) {
      battle::run_command(*node, parts, frame, {1, step});
    } else {
      battle::turn_player(*node, parts, {toward, false});
      battle::run_command(*node, parts, frame, {3, -1});
    }
  };
  // Who strikes whom, the log and the effects shown do not depend on how long the walks and blows
  // take in real time.
  RunTheGameClockFaster(4);
  int safetyQuit = -1;
  // Every step now walks its quarter second before the next command is taken.
  EXPECT_TRUE(RunGame(&safetyQuit, 900));
  ASSERT_TRUE(battleSeen) << "the sample scene never reached its battle";
  EXPECT_TRUE(everythingShown || next == commands.size()) << "the battle ended before the commands did";
  RecordProperty("commands_given", static_cast<int>(next));

  const std::string text = seen.text();
  SCOPED_TRACE("the battle log:\n" + text + "the floor before each command:\n" + trace.str());
  EXPECT_TRUE(seen.enemyStruckThePlayer()) << "an enemy strikes the player";
  EXPECT_TRUE(seen.companionStruckAnEnemy()) << "a companion strikes an enemy";
  EXPECT_TRUE(seen.skillHit()) << "a skill is used and hits";
  // The player's HP falls at least by a blow the log gives.
  const int smallestBlow = seen.smallestBlowToThePlayer();
  EXPECT_GT(smallestBlow, 0) << "the player takes damage";
  EXPECT_GE(seen.playerStartHp - seen.playerLowestHp, smallestBlow) << "the player's HP falls";
  EXPECT_LT(seen.lowestShownHp, static_cast<std::int32_t>(seen.playerStartHp)) << "the player's HP block shows the fall";
  EXPECT_TRUE(seen.enemyDefeated()) << "an enemy is defeated and leaves the floor";
  EXPECT_TRUE(seen.defeatCredited()) << "the defeat line names, in colour, who defeated the enemy";
  ASSERT_TRUE(effects.has_value());
  std::string dispatched;
  for (const std::int32_t id : effects->ids()) dispatched += ' ' + std::to_string(id);
  SCOPED_TRACE("the effect ids dispatched:" + dispatched);
  RecordProperty("dispatched_effect_ids", dispatched);
  for (const shown_effect_t& effect : kShownEffects)
    EXPECT_EQ(effects->ids().count(effect.id), 1u) << "effect " << effect.id << " (" << effect.what << ") never shows";
  const std::string log = ProgramLogText(programLog);
  EXPECT_NE(log.find(killHandled), std::string::npos)
      << "the sample's kill handler runs with the defeated unit's kind";
  EXPECT_NE(log.find("scene01: BTL_IsOperationGuide -> true"), std::string::npos)
      << "the operation guide shows over the page before the fight";
  EXPECT_NE(log.find("scene01: BTL_IsOperationGuide after hiding -> false"), std::string::npos)
      << "advancing that page hides the guide, so it never covers the fight";
}

}  // namespace
