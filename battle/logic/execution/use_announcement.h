#pragma once
// The battle-log lines the skill execution writes itself: the announcement of a use, the note
// deferred until the targets are known, the per-target notes, the throw's miss, message and
// vanishing line, and the presentation piece a use with targets carries.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vlib/records/fld_table_records.h"

namespace velkor::data {
struct item_t;
}
namespace velkor::battle {
class system_t;
}
namespace velkor::battle::act {
class action_t;
}
namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::battle::logic {
class target_entry_t;
}

namespace velkor::battle::logic {

// What the use asks of its announcement: the message (-1 none, 0 the default choice), the name
// byte (1 picks message 116) and the race whose name stands for the user's (0 the user's own).
struct announcement_request_t {
  std::int32_t message = 0;
  std::uint8_t name_byte = 0;
  std::int32_t name_race = 0;
};

// The chosen announcement: its message id (0 none) and text, or the deferred note (156).
struct announcement_t {
  std::int32_t message = 0;
  std::string text;
  bool deferred = false;
};

// The announcement rules in order, without writing anything.
announcement_t choose_announcement(const unit::unit_t& user, const info::skillinf_t& base,
                                   const info::skillinf_t& effective, const announcement_request_t& request);
// Writes the chosen line into the act order; answers whether the note waits for the targets.
bool announce_use(act::action_t& action, const unit::unit_t& user, const info::skillinf_t& base,
                  const info::skillinf_t& effective, const announcement_request_t& request);
// The deferred note: once, as a log order of its own, when a target is not a special unit.
void announce_deferred(act::action_t& action, const unit::unit_t& user,
                       const std::vector<std::shared_ptr<unit::unit_t>>& targets);

// Moves the system's pending presentation piece into the act order (bit 7 of byte 84 of the
// base record marks the hinted wrapping) and clears it.
void carry_pending_piece(system_t& world, act::action_t& action, const info::skillinf_t& base);

// Message 204 for the first flag, else 205 for the second, naming the target.
void append_target_lines(act::action_t& action, const unit::unit_t& target, bool first_flag,
                         bool second_flag);
// The same from the target snapshot's theft and money flags.
void append_target_messages(act::action_t& action, const target_entry_t& target);
// Message 186 when a throw (byte 82 bit 1 of the effective record) left the target untouched.
void append_throw_miss(act::action_t& action, const unit::unit_t& target, const info::skillinf_t& base,
                       const info::skillinf_t& effective, std::int32_t hit_level);
// The throw record's own message (offset 36) naming the thrown item and the user.
void append_throw_message(act::action_t& action, const unit::unit_t& user, const info::skillinf_t& base,
                          const data::item_t& item);
// Message 246 naming the item that vanished.
std::string vanishing_line(const data::item_t& item);

}  // namespace velkor::battle::logic
