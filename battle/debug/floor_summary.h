#pragma once
// The one-line description of a floor that every console word writes to the log, opened by the
// word's own message.
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "vlib/records/fld_table_records.h"

namespace velkor::battle {

class system_t;

// "prefix<TAB>serial:... floor:... level:... type:name[:flag...]" for a floor record.
void write_floor_record(std::ostringstream& stream, const char* prefix, std::int32_t key, std::int32_t level,
                        std::uint16_t floor_no, std::uint16_t type_and_flags);
// The summary of the current floor: its record, style, maze setting, difficulty and turns.
std::string floor_summary_text(system_t& system, const char* prefix);
void write_floor_summary(system_t& system, const char* prefix);

// Where the console's lines go: the log unless a test installs its own.
using debug_log_t = std::function<void(const std::string&)>;
void install_debug_log(debug_log_t log);
void debug_log(const std::string& line);

}  // namespace velkor::battle
