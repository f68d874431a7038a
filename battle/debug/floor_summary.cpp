/*
 * Builds one line of text about the current floor and passes it to a replaceable log function.
 * floor_summary_text gathers the values from the system and the global mode state, leaving the
 * record part to write_floor_record, which needs only plain numbers. write_floor_summary then
 * sends the finished string through debug_log, whose target is shared across the process.
 */
#include "battle/debug/floor_summary.h"

#include <locale>
#include <utility>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "vlib/log.h"

namespace velkor::battle {
namespace {

const char* const kTypeNames[] = {"normal", "monster", "rest", "boss", "event", "rescue"};
const char* const kStyleNames[] = {"Normal", "Kaerazu", "_rouge", "Kodoku"};

struct flag_name_t {
  std::uint16_t bit;
  const char* name;
};
const flag_name_t kFlagNames[] = {
    {0x400, ":no_rest"}, {0x1000, ":pre_rest"}, {0x200, ":pre_boss"}, {0x100, ":last"}, {0x800, ":all_last"}};

debug_log_t& installed_log() {
  // Built on first use, so installing a log works even during static initialisation of another
  // source file.
  static debug_log_t log;
  return log;
}

}  // namespace

void install_debug_log(debug_log_t log) { installed_log() = std::move(log); }

void debug_log(const std::string& line) {
  if (installed_log()) {
    installed_log()(line);
    return;
  }
  // The text is passed as an argument, so a percent sign in it is not read as a format.
  LogPrintf("%s", line.c_str());
}

void write_floor_record(std::ostringstream& stream, const char* prefix, std::int32_t key, std::int32_t level,
                        std::uint16_t floor_no, std::uint16_t type_and_flags) {
  if (prefix != nullptr) stream << prefix << '\t';
  stream << "serial:" << key << " floor:" << floor_no << " level:" << level << " type:";
  // The low byte is the type and higher bits are flags, printed in table order: 0x0503 gives type
  // 3 and bits 0x400 and 0x100, hence "boss:no_rest:last".
  const std::uint16_t type = type_and_flags & 0xFF;
  if (type < std::size(kTypeNames)) {
    stream << kTypeNames[type];
  } else {
    stream << '(' << type << ')';
  }
  for (const flag_name_t& flag : kFlagNames) {
    if ((type_and_flags & flag.bit) != 0) stream << flag.name;
  }
}

std::string floor_summary_text(system_t& system, const char* prefix) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  const info::floorinf_t* floor = system.floor_state ? system.floor_state->floor : nullptr;
  if (floor != nullptr) {
    write_floor_record(stream, prefix, floor->id, floor->level, floor->floor_no, floor->floor_flags);
  } else {
    // Without a floor record the key is still shown if there is a floor state; the zero type makes
    // this line read "normal".
    write_floor_record(stream, prefix,
                       system.floor_state ? static_cast<std::int32_t>(system.floor_state->floor_key) : 0, 0,
                       0, 0);
  }
  const game_mode_state_t& mode = game_mode_state();
  stream << " style:";
  if (mode.mode >= 0 && mode.mode < static_cast<std::int32_t>(std::size(kStyleNames))) {
    stream << kStyleNames[mode.mode];
  } else {
    stream << mode.mode;
  }
  if (mode.maze_rank > 0) {
    stream << " maze_like:" << mode.maze_rank;
    if (mode.maze_value != 0) stream << ':' << mode.maze_value;
  }
  stream << " difficulty:";
  if (system.difficulty != nullptr) stream << get_bt_text(10, system.difficulty->id).c_str();
  stream << " turn:pc" << system.turn.player_turns << ":ex" << system.turn.extra_turns << ":en"
         << system.turn.enemy_turns;
  if (system.turn.turn_base != 0) stream << ":tw" << system.turn.turn_base;
  return stream.str();
}

void write_floor_summary(system_t& system, const char* prefix) {
  debug_log(floor_summary_text(system, prefix));
}

}  // namespace velkor::battle
