#pragma once
// Balloon sheets of skills and of the lower menu's commands.
#include <cstdint>
#include <memory>

#include "camp/panel/balloon_viewer.h"
#include "data/items/item_record.h"

namespace velkor::data {
class io_t;
}

namespace velkor::camp {

// The record's skill effect lines, right-aligned at x 89.0 from row 1 down.
void append_skill_effect_lines(balloon_viewer_t& viewer, const balloon_viewer_t::balloon_sheet_t& sheet,
                               const info::skillinf_t& record, bool values_hidden);
std::shared_ptr<void> describe_skill(balloon_viewer_t& viewer, data::io_t& io, int32_t skill_id,
                                     int32_t shortcut_level, const info::skillinf_t* record);
// The command's name and help, and for commands 84 to 86 on an identified item one detail line.
std::shared_ptr<void> describe_command(balloon_viewer_t& viewer, data::io_t& io, int32_t command_id,
                                       const data::item_t* item);

}  // namespace velkor::camp
