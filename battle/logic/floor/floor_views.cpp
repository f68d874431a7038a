/*
 * Decides what the player sees of units and floor objects, collects the resulting changes in a
 * pending batch and turns that batch into suborders of a running action. The visibility pass hands
 * its two answers per object to an installed callback, and the flush later empties the batch,
 * comparing the blind state and the markers with a memory that outlives it. The other functions
 * bypass the batch: they compose the log lines for map kinds and removed floor objects, and the
 * condition marks, directly as orders or suborders.
 */
#include "battle/logic/floor/floor_views.h"

#include <algorithm>
#include <utility>

#include "battle/act/order_pool.h"
#include "battle/act/orders/views/view_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/logic/targets/unit_area_search.h"
#include "battle/unit/enemy.h"
#include "battle/unit/properties.h"
#include "data/sections/dungeon_values.h"
#include "vlib/kept_spares.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kKindJoinText = 289;
constexpr std::int32_t kRevealedKindsMessage = 285;
constexpr std::int32_t kLowerRemovedMessage = 21;
// The mark of an enemy that the map's reveal type 2 does not show.
constexpr std::int32_t kUnrevealedPassive = 85;

// The detection bits with their kind texts, in the order the texts are joined.
struct kind_text_t {
  std::uint32_t bit;
  std::int32_t text;
};
// Bits without an entry, such as bit 0, add no text. Bits 4 and 3 stand out of numeric order,
// which has no effect on the result, since detected_kinds_text() drops bit 4 whenever bit 3 is
// set.
constexpr kind_text_t kKindTexts[] = {{1u << 1, 290}, {1u << 2, 291}, {1u << 4, 293},
                                      {1u << 3, 292}, {1u << 5, 294}, {1u << 6, 295}};

// Keeps the lowest byte of the floor's flag word. Bit 1 of it selects the reveal type, and bit 0
// goes into the marker update order.
std::uint8_t view_flags() {
  return static_cast<std::uint8_t>(data::floor_flag_word(data::dungeon_state()) & 0xFF);
}

// The join format's text before, between and after its two text conversions; none unless it
// has exactly two ("%s" or "%ls") and no other conversion ("%%" stands for itself).
struct join_format_t {
  bool valid = false;
  std::string parts[3];
};

// Plain characters gather in the part numbered by the conversions met so far. "%s, %s" gives an
// empty part, then ", ", then an empty part, and is valid; "%s" alone has one conversion and is
// not.
join_format_t parse_join_format(const std::string& format) {
  join_format_t parsed;
  int conversions = 0;
  for (std::size_t at = 0; at < format.size(); ++at) {
    if (format[at] != '%') {
      parsed.parts[std::min(conversions, 2)] += format[at];
      continue;
    }
    if (format.compare(at, 2, "%%") == 0) {
      parsed.parts[std::min(conversions, 2)] += '%';
      // Steps over the second character of the pair; the loop's own increment steps over the
      // first. The three-character conversion below skips two for the same reason.
      ++at;
    } else if (format.compare(at, 2, "%s") == 0) {
      ++conversions;
      ++at;
    } else if (format.compare(at, 3, "%ls") == 0) {
      ++conversions;
      at += 2;
    } else {
      return {};
    }
    if (conversions > 2) return {};
  }
  parsed.valid = conversions == 2;
  return parsed;
}

std::string join_texts(const join_format_t& format, const std::string& first, const std::string& second) {
  // An unusable format still yields a text: the two strings with nothing between them.
  if (!format.valid) return first + second;
  return format.parts[0] + first + format.parts[1] + second + format.parts[2];
}

log_text_t text_of(bt_message_t& message) {
  return std::make_shared<const std::string>(to_narrow_text(message).c_str());
}

void push_log_line(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t* linked,
                   log_text_t text) {
  std::shared_ptr<act::log_t> order = make_log_order(text);
  set_paired_subjects(*order, unit, linked);
  push_order(orders, std::move(order));
}

struct condition_marks_t {
  std::vector<std::int32_t> shown;
  std::vector<std::int32_t> marks;
};

condition_marks_t condition_marks(const unit::unit_t& unit) {
  condition_marks_t lists{unit.get_passive32_ids(), {}};
  for (const unit::extra_skill_t& mark : unit.get_passive95_skills()) lists.marks.push_back(mark.skill_id);
  return lists;
}

void apply(pending_view_changes_t& pending, unit::object_t& object, bool visible, bool shown) {
  if (visibility_applier()) visibility_applier()(pending, object, visible, shown);
}

}  // namespace

// The callback is built on first use, so it exists even if start-up code elsewhere installs into
// it. It is a single one for the whole program, and assigning through the reference replaces the
// earlier one.
visibility_apply_t& visibility_applier() {
  static visibility_apply_t applier;
  return applier;
}

// The margin widens the view on all four sides: x from 2 to 6 with margin 1 is tested as 1 to 7.
bool object_in_view(const unit::unit_t& viewer, const unit::object_t& object, std::int32_t margin) {
  const std::int32_t widen = std::max(margin, 0);
  const grid_rect_t& view = viewer.area;
  return rect_intersects({view.x0 - widen, view.z0 - widen, view.x1 + widen, view.z1 + widen},
                       object.get_area());
}

std::int32_t reveal_type() { return (view_flags() & 0x02) != 0 ? 2 : 1; }

bool seen_by_mode(const unit::object_t& object, std::int32_t mode) {
  if (mode != 2) return false;
  // The cast fails for anything that is not an enemy, so mode 2 does not reveal other units.
  const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&object);
  return enemy != nullptr && !enemy->has_passive(kUnrevealedPassive);
}

// The callback runs inside both loops, so it must not add or remove units or floor objects.
void refresh_floor_visibility(pending_view_changes_t& pending, system_t& system, const unit::unit_t& viewer,
                              std::int32_t margin) {
  const std::int32_t mode = reveal_type();
  for (const auto& [serial, unit] : system.units) {
    if (!unit || (unit->type & 0x01) != 0) continue;
    const bool visible = object_in_view(viewer, *unit, margin) || seen_by_mode(*unit, mode);
    // An inactive unit in view is passed as visible but not shown, so the callback can tell it
    // from one out of view.
    apply(pending, *unit, visible, visible && unit->is_active());
  }
  // Floor objects are judged by sight alone; the reveal type does not count for them.
  for (const cell_index_t::entry_t& entry : system.lowers.entries) {
    if (!entry.object) continue;
    const bool visible = object_in_view(viewer, *entry.object, margin);
    apply(pending, *entry.object, visible, visible && entry.object->is_active());
  }
}

void hold_until_discarded(pending_view_changes_t& pending, std::shared_ptr<void> object) {
  // Capacity is tested, not emptiness: a list that still has storage keeps it, and one whose
  // storage was moved out by a flush takes a spare. Capacity 0 also means that no held object is
  // lost by the assignment.
  if (pending.discards.capacity() == 0) pending.discards = take_spare<std::vector<std::shared_ptr<void>>>();
  pending.discards.push_back(std::move(object));
}

void flush_pending_view_changes(act::action_t& action, pending_view_changes_t& pending,
                                std::uint8_t hide_flag, std::int32_t blind_state, bool force) {
  if (!pending.hides.empty()) {
    append_suborder(action, act::make_pooled_order<act::hides_so<5>>(std::move(pending.hides), hide_flag, 0, -1));
    // A moved-from container is valid but its content is unspecified, so it is cleared to make
    // sure the next batch starts empty.
    pending.hides.clear();
  }
  if (!pending.discards.empty()) {
    append_suborder(action, act::make_pooled_order<act::discard_objects_t<4>>(std::move(pending.discards)));
    pending.discards.clear();
  }
  marker_memory_t& memory = pending.memory;
  // The new state is remembered even when it is 0, but 0 makes no suborder. A change to 1 sends 1,
  // a change to another nonzero state sends 0, and a repeated state sends nothing.
  if (memory.blind != blind_state) {
    memory.blind = blind_state;
    if (blind_state != 0)
      append_suborder(action, act::make_pooled_order<act::marker_blind_so>(blind_state == 1 ? 1 : 0));
  }
  // The answer is needed before the set is moved into the order, because it compares that set with
  // the memory. Asking also clears the dirty flag, so it is done once per flush, even for an empty
  // set.
  if (markers_due(pending, force))
    append_suborder(action,
                    act::make_pooled_order<act::marker_so>(std::move(pending.markers), pending.marker_flag));
  pending.markers.clear();
}

// With {3, 5} in memory, a pending {3, 5} is not due unless forced or dirty, while {3} is. Force
// counts only for a set that is not empty; an empty one is due only if the dirty flag was already
// set.
bool markers_due(pending_view_changes_t& pending, bool force) {
  if (pending.markers.empty())
    pending.memory.markers.clear();
  else if (force || pending.markers != pending.memory.markers)
    pending.markers_dirty = true;
  const bool due = pending.markers_dirty;
  pending.markers_dirty = false;
  return due;
}

// For 0x1A, bits 1, 3 and 4, bit 4 is dropped and texts 290 and 292 are joined.
std::string detected_kinds_text(std::uint32_t bits) {
  // The fourth kind is part of the third when both are known.
  if ((bits & (1u << 3)) != 0) bits &= ~(1u << 4);
  const join_format_t format = parse_join_format(get_bt_text(0, kKindJoinText).c_str());
  std::string joined;
  for (const kind_text_t& kind : kKindTexts) {
    if ((bits & kind.bit) == 0) continue;
    const std::string text = get_bt_text(0, kind.text).c_str();
    // Joining runs from left to right: the text so far becomes the first argument, so a third kind
    // repeats the format around the first two.
    joined = joined.empty() ? text : join_texts(format, joined, text);
  }
  return joined;
}

void compose_revealed_kinds_line(std::uint32_t new_kinds, std::uint32_t old_kinds,
                                 const std::function<void(std::string&&)>& line) {
  // New 0x06 against old 0x02 leaves 0x04, so only text 291 is named. Known bits go before the
  // folding of bit 4 into bit 3, so bit 4 is still named if it is new and bit 3 was known already.
  const std::string kinds = detected_kinds_text(new_kinds & ~old_kinds);
  if (kinds.empty()) return;
  bt_message_t message = get_bt_message(kRevealedKindsMessage, 0);
  fill_tag_narrow(message, tag_str, make_basic_string(kinds.c_str()), nullptr);
  line(to_narrow_text(message).c_str());
}

void append_marker_update(act::orders_t& orders, const unit::unit_t& unit, std::uint32_t new_kinds,
                          std::uint32_t old_kinds, const std::int32_t& marker_mode,
                          const unit::unit_t* linked) {
  compose_revealed_kinds_line(new_kinds, old_kinds, [&](std::string&& text) {
    push_log_line(orders, unit, linked, std::make_shared<const std::string>(std::move(text)));
  });
  // The update is queued even when no kind is new and no log line was made.
  auto update = act::make_pooled_order<act::upd_marker_t>(1, marker_mode, view_flags() & 0x01);
  set_paired_subjects(*update, unit, linked);
  push_order(orders, std::move(update));
}

// The removal of an actor is queued ahead of its log line, object by object, and empty pointers
// are skipped. The name is read now, so the objects must still be held by the list; taking them
// out of the floor's index is not done here.
void append_lower_removal(act::orders_t& orders, const unit::unit_t& unit,
                          const std::vector<std::shared_ptr<unit::lower_t>>& objects,
                          const unit::unit_t* linked) {
  for (const std::shared_ptr<unit::lower_t>& object : objects) {
    if (!object) continue;
    push_order(orders, std::shared_ptr<act::del_unit_actor_t>(make_del_unit_actor(object->serial)));
    bt_message_t message = get_bt_message(kLowerRemovedMessage, 0);
    unit::fill_lower_name(message, *object);
    push_log_line(orders, unit, linked, text_of(message));
  }
}

// The lists are copied as the unit stands at this call, so a later change of its passives needs a
// new order.
void append_condition_marks(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t* linked) {
  condition_marks_t lists = condition_marks(unit);
  make_actor_condition_pair_order(orders, unit, linked, unit.serial, std::move(lists.shown),
                                  std::move(lists.marks));
}

void append_condition_marks_so(act::action_t& action, const unit::unit_t& unit) {
  condition_marks_t lists = condition_marks(unit);
  append_actor_condition(action, unit.serial, std::move(lists.shown), std::move(lists.marks), 0);
}

}  // namespace velkor::battle::logic
