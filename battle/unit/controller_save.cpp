// The saved form of the controllers: the "pc" and "ai" arrays of a unit's property object.
// Reading is positional and forgiving: each element that is missing or of another kind leaves
// its field at the initial value, and nothing throws.
#include <optional>

#include "battle/unit/controllers.h"
#include "platform/clock/elapsed_time.h"
#include "vlib/log.h"
#include "vlib/packed_value.h"
#include "vlib/packed_writer.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kVersion = 1;
constexpr std::size_t kHistoryCap = 8;
constexpr std::size_t kWaypointCap = 5;
constexpr std::size_t kListCap = 4096;

void write_generator(tree_writer_t& array, const generator_t& generator) { array.write_uint64(generator.state()); }

template <class Pointer>
void write_optional_generator(tree_writer_t& array, const Pointer& generator) {
  if (generator)
    write_generator(array, *generator);
  else
    array.write_null();
}

template <class Cells>
void write_cells(tree_writer_t& parent, const Cells& cells) {
  auto array = tree_array_writer_t::open_nested(parent);
  for (const std::uint32_t cell : cells) array.write_uint(cell);
}

bool is_null(const packed_node_t& element) { return element.type() == packed_null; }

// Walks the children of a saved array one element per field.
class element_cursor_t {
 public:
  explicit element_cursor_t(const packed_node_t::array_t& elements)
      : next_(elements.data()), end_(elements.data() + elements.size()) {}

  // The next element, or null once the array has ended.
  const packed_node_t* take() { return next_ < end_ ? next_++ : nullptr; }

  void read(bool& field) {
    if (const packed_node_t* element = take())
      if (const packed_result_t<bool> value = element->as_bool(); value.ok) field = value.value;
  }
  void read(std::int32_t& field) {
    if (const packed_node_t* element = take())
      if (const packed_result_t<std::int32_t> value = element->as_int(); value.ok) field = value.value;
  }
  void read(std::uint32_t& field) {
    if (const packed_node_t* element = take())
      if (const packed_result_t<std::uint32_t> value = element->as_uint(); value.ok) field = value.value;
  }
  // A signed field saved as an unsigned element.
  void read_unsigned(std::int32_t& field) {
    std::uint32_t value = static_cast<std::uint32_t>(field);
    read(value);
    field = static_cast<std::int32_t>(value);
  }
  void read(generator_t& field) {
    const packed_node_t* element = take();
    field.set_state(state_of(element).value_or(kFallbackGeneratorState));
  }
  void read(std::shared_ptr<generator_t>& field) {
    const packed_node_t* element = take();
    if (element == nullptr || is_null(*element)) return;
    if (const std::optional<std::uint64_t> state = state_of(element))
      field = std::make_shared<generator_t>(*state);
  }
  void read(std::unique_ptr<generator_t>& field) {
    const packed_node_t* element = take();
    if (element == nullptr || is_null(*element)) return;
    if (const std::optional<std::uint64_t> state = state_of(element))
      field = std::make_unique<generator_t>(*state);
  }
  // Cells and ids in order; unreadable children count as -1, which `keep_none` decides on.
  void read(std::deque<std::uint32_t>& field, std::size_t cap, bool keep_none, const char* name) {
    const packed_node_t* element = take();
    const packed_node_t::array_t* children = element != nullptr ? element->array() : nullptr;
    if (children == nullptr) return;
    for (const packed_node_t& child : *children) {
      if (field.size() == cap) {
        LogPrintf("battle: a saved controller's %s holds more than %zu entries; the rest are skipped", name, cap);
        break;
      }
      const std::uint32_t value = child.as_uint_or(kNoCell);
      if (value != kNoCell || keep_none) field.push_back(value);
    }
  }
  void read(std::set<std::int32_t>& field) {
    const packed_node_t* element = take();
    const packed_node_t::array_t* children = element != nullptr ? element->array() : nullptr;
    if (children == nullptr) return;
    for (const packed_node_t& child : *children) {
      if (field.size() == kListCap) {
        LogPrintf("battle: a saved controller's used_once_skills holds more than %zu entries; the rest are skipped",
                  kListCap);
        break;
      }
      const packed_result_t<std::int32_t> value = child.as_int();
      if (value.ok && value.value != 0) field.insert(value.value);
    }
  }
  void read(std::unique_ptr<spawn_pick_t>& field) {
    const packed_node_t* element = take();
    const packed_node_t::array_t* children = element != nullptr ? element->array() : nullptr;
    if (children == nullptr) return;
    field = std::make_unique<spawn_pick_t>();
    element_cursor_t parts(*children);
    parts.read(field->generator);
    std::int32_t id = 0;
    parts.read(id);
    field->id = static_cast<std::uint32_t>(id);
  }

 private:
  static std::optional<std::uint64_t> state_of(const packed_node_t* element) {
    if (element == nullptr) return std::nullopt;
    const packed_result_t<std::uint64_t> value = element->convert<std::uint64_t>();
    return value.ok ? std::optional<std::uint64_t>(value.value) : std::nullopt;
  }

  const packed_node_t* next_;
  const packed_node_t* end_;
};

// The saved turns of the extra step check come back as 2 or -2, whatever count they had.
std::int32_t normalised_sense_turns(std::int32_t value) { return value > 0 ? 2 : value < 0 ? -2 : 0; }

// The children of a saved array whose first element is the version 1; null for anything else.
const packed_node_t::array_t* versioned_children(const packed_node_t& array) {
  const packed_node_t::array_t* children = array.array();
  if (children == nullptr || children->empty()) return nullptr;
  const packed_result_t<std::int32_t> version = children->front().as_int();
  return version.ok && version.value == kVersion ? children : nullptr;
}

}  // namespace

void pc_t::write(tree_writer_t& parent) const {
  auto array = tree_array_writer_t::open_nested(parent);
  array.write_int(kVersion);
  array.write_bool(moved);
  array.write_int(mark);
  array.write_bool(alternate_turn);
  write_cells(array, history);
  array.write_bool(started);
  array.write_uint(exit_cell);
  write_optional_generator(array, rng);
  array.write_int(history_clear_turn);
  array.write_uint(static_cast<std::uint32_t>(history_cleared_turn));
  array.write_int(sense_turns);
}

std::unique_ptr<pc_t> pc_t::read(const packed_node_t& array) {
  auto controller = std::make_unique<pc_t>();
  const packed_node_t::array_t* children = versioned_children(array);
  if (children == nullptr) return controller;
  element_cursor_t cursor(*children);
  cursor.take();
  cursor.read(controller->moved);
  cursor.read(controller->mark);
  cursor.read(controller->alternate_turn);
  cursor.read(controller->history, kHistoryCap, true, "history");
  cursor.read(controller->started);
  cursor.read(controller->exit_cell);
  cursor.read(controller->rng);
  cursor.read(controller->history_clear_turn);
  cursor.read_unsigned(controller->history_cleared_turn);
  cursor.read(controller->sense_turns);
  controller->sense_turns = normalised_sense_turns(controller->sense_turns);
  return controller;
}

void ai_t::write(tree_writer_t& parent) const {
  auto array = tree_array_writer_t::open_nested(parent);
  array.write_int(kVersion);
  array.write_bool(moved);
  array.write_int(mark);
  array.write_bool(acted);
  array.write_bool(idle);
  array.write_uint(goal_cell);
  write_generator(array, move_rng);
  write_generator(array, spare_rng);
  write_cells(array, waypoints);
  write_cells(array, history);
  write_generator(array, skill_rng);
  write_optional_generator(array, attack_rng);
  array.write_bool(halted);
  array.write_bool(waited);
  array.write_bool(started);
  array.write_int(last_skill);
  array.write_int(roam_count);
  array.write_int(seen_turns);
  array.write_int(pursuit_turns);
  array.write_int(patrol_count);
  array.write_bool(alerted);
  array.write_int(attack_streak);
  array.write_int(flee_turns);
  array.write_bool(marked);
  array.write_bool(skip_action);
  array.write_int(sense_turns);
  if (spawn_pick) {
    auto pick = tree_array_writer_t::open_nested(array);
    write_generator(pick, spawn_pick->generator);
    pick.write_int(static_cast<std::int32_t>(spawn_pick->id));
  } else {
    array.write_null();
  }
  array.write_int(cooldown_turns);
  array.write_bool(interrupted);
  array.write_int(link_serial);
  array.write_uint(link_turn);
  write_optional_generator(array, rng);
  write_generator(array, search_rng);
  array.write_int(reaction_stamp);
  array.write_bool(engaged);
  array.write_uint(awareness_state);
  if (queued_ids.empty())
    array.write_null();
  else
    write_cells(array, queued_ids);
  array.write_int(reaction_stamp_alt);
  array.write_int(history_clear_turn);
  array.write_uint(static_cast<std::uint32_t>(history_cleared_turn));
  array.write_uint(follow_cell);
  array.write_uint(traps_laid);
  array.write_uint(summons_made);
  array.write_bool(once_only_tracked);
  if (once_only_tracked && !used_once_skills.empty()) {
    auto skills = tree_array_writer_t::open_nested(array);
    for (const std::int32_t id : used_once_skills) skills.write_int(id);
  } else {
    array.write_null();
  }
  array.write_uint(hit_flags);
  array.write_uint(static_cast<std::uint32_t>(back_step_turn));
  array.write_uint(targeted_turn);
  array.write_int(targeted_dir);
}

std::unique_ptr<ai_t> ai_t::read(const packed_node_t& array) {
  auto controller = std::make_unique<ai_t>();
  const packed_node_t::array_t* children = versioned_children(array);
  if (children == nullptr) return controller;
  ai_t& c = *controller;
  element_cursor_t cursor(*children);
  cursor.take();
  cursor.read(c.moved);
  cursor.read(c.mark);
  cursor.read(c.acted);
  cursor.read(c.idle);
  cursor.read(c.goal_cell);
  cursor.read(c.move_rng);
  cursor.read(c.spare_rng);
  cursor.read(c.waypoints, kWaypointCap, true, "waypoints");
  cursor.read(c.history, kHistoryCap, true, "history");
  cursor.read(c.skill_rng);
  cursor.read(c.attack_rng);
  cursor.read(c.halted);
  cursor.read(c.waited);
  cursor.read(c.started);
  cursor.read(c.last_skill);
  cursor.read(c.roam_count);
  cursor.read(c.seen_turns);
  cursor.read(c.pursuit_turns);
  cursor.read(c.patrol_count);
  cursor.read(c.alerted);
  cursor.read(c.attack_streak);
  cursor.read(c.flee_turns);
  cursor.read(c.marked);
  cursor.read(c.skip_action);
  cursor.read(c.sense_turns);
  c.sense_turns = normalised_sense_turns(c.sense_turns);
  cursor.read(c.spawn_pick);
  cursor.read(c.cooldown_turns);
  cursor.read(c.interrupted);
  cursor.read(c.link_serial);
  cursor.read(c.link_turn);
  cursor.read(c.rng);
  cursor.read(c.search_rng);
  cursor.read(c.reaction_stamp);
  cursor.read(c.engaged);
  cursor.read(c.awareness_state);
  cursor.read(c.queued_ids, kListCap, false, "queued_ids");
  cursor.read(c.reaction_stamp_alt);
  cursor.read(c.history_clear_turn);
  cursor.read_unsigned(c.history_cleared_turn);
  cursor.read(c.follow_cell);
  cursor.read(c.traps_laid);
  cursor.read(c.summons_made);
  cursor.read(c.once_only_tracked);
  cursor.read(c.used_once_skills);
  cursor.read(c.hit_flags);
  cursor.read_unsigned(c.back_step_turn);
  cursor.read(c.targeted_turn);
  cursor.read(c.targeted_dir);

  // A reloaded save must not replay the rolls the NPC made after it was written.
  const auto t = static_cast<std::uint32_t>(static_cast<std::int32_t>(GetElapsedTime() * 10.0));
  c.move_rng.discard(t % 13);
  c.spare_rng.discard(t % 19);
  c.skill_rng.discard(t % 23);
  c.search_rng.discard(t % 29);
  if (c.attack_rng) c.attack_rng->discard(t % 11);
  return controller;
}

read_controllers_t read_controllers(const packed_node_t& properties) {
  read_controllers_t controllers;
  const auto saved = [&properties](const char* key) -> const packed_node_t* {
    const packed_node_t* entry = properties.find(key);
    return entry != nullptr && entry->array() != nullptr && !entry->array()->empty() ? entry : nullptr;
  };
  if (const packed_node_t* entry = saved("pc")) controllers.pc = pc_t::read(*entry);
  if (const packed_node_t* entry = saved("ai")) controllers.ai = ai_t::read(*entry);
  return controllers;
}

}  // namespace velkor::battle::logic
