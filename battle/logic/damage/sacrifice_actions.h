#pragma once
// Small effect kinds: a target dropped to one HP (34), HP absorbed from the targets (42), a
// second step asked for after a theft (38), a message line filled with the names of things just
// used (69); and the short-lived list of names those lines borrow.
#include <cstdint>
#include <string>

#include "battle/logic/actions/action.h"
#include "vlib/text/basic_string.h"

namespace velkor::data {
struct item_t;
}

namespace velkor::battle::logic {

class sacrifice_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

// Every gain goes to the user at once; the total is reported once, after every target.
class absorb_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
  void after_compute(const targets_t& targets, std::int32_t progress) override;

  double total = 0.0;
};

// After a theft or a money taking with no unit left to act, the use answers 2.
class req_step_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, target_entry_t& target) override;
};

class message_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const targets_t& targets) override;
};

// A name waiting to fill a placeholder of a message line: registered when something is used,
// taken by the first matching line or dropped once 30 seconds old.
struct pending_tag_fill_t {
  double time = 0.0;
  std::int32_t owner = 0;    // a race id (top byte 0x00) or a unit serial (0x20)
  std::int32_t subject = 0;  // an item id (top byte 2 to 8) or a skill id (0x10)
  std::int32_t tag = 0;      // placeholder kind
  std::wstring colour;
  basic_string_t<char> text;
};

// Kept in registration order; entries of the same time in insertion order.
void insert_pending_tag_fill(double time, pending_tag_fill_t entry);
std::size_t pending_tag_fill_count();
void clear_pending_tag_fills();

// The item menus register the name of an item used by a race.
void register_item_name_fill(const data::item_t& item, std::int32_t item_id, std::int32_t race);

// Some unit of the battle is a key unit (bit 1 of its second flag byte) and still living.
bool has_living_marked_enemy(const system_t& world);

}  // namespace velkor::battle::logic
