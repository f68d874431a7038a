// The saved form of the controllers: the "pc" and "ai" arrays of a unit's property object.
// Reading is positional and forgiving: each element that is missing or of another kind leaves
// its field at the initial value, and nothing throws.
#include <optional>

#include "battle/unit/controllers.h"
#include "platform/clock/elapsed_time.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::battle::logic {

namespace {

// Written as the first element of both arrays. An array with any other number there is not read,
// and its controller starts fresh.
constexpr std::int32_t kVersion = 1;
constexpr std::size_t kHistoryCap = 8;
constexpr std::size_t kWaypointCap = 5;
// The caps apply on reading only, where they bound what a damaged save can make the lists hold;
// the writer stores each list whole.
constexpr std::size_t kListCap = 4096;

void write_generator(tree_writer_t& array, const generator_t& generator) {
  // The state alone is stored, and reading sets it back, so the sequence continues from the same
  // point.
  array.write_uint64(generator.state());
}

template <class Pointer>
void write_optional_generator(tree_writer_t& array, const Pointer& generator) {
  // An absent generator still takes up an element. Leaving it out would shift every later field by
  // one place.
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

// Whether a list read from a save has reached its cap while more entries follow (logged).
bool list_full(std::size_t size, std::size_t cap, const char* name) {
  // Asked before each entry is added: with a cap of 8, eight entries pass silently and a ninth
  // causes the log line and stops the list.
  if (size < cap) return false;
  LogPrintf("battle: a saved controller's %s holds more than %zu entries; the rest are skipped", name, cap);
  return true;
}

// Walks the children of a saved array one element per field.
class element_cursor_t {
 public:
  // Keeps bare pointers into the array, which must therefore outlive the cursor and stay
  // unchanged.
  explicit element_cursor_t(const packed_node_t::array_t& elements)
      : next_(elements.data()), end_(elements.data() + elements.size()) {}

  // The next element, or null once the array has ended.
  const packed_node_t* take() { return next_ < end_ ? next_++ : nullptr; }

  void read(bool& field) { field = next_bool_or(next_, end_, field); }
  void read(std::int32_t& field) {
    // The element is consumed before its kind is tested, so an unreadable one costs its own field
    // and the following fields stay aligned.
    if (const packed_node_t* element = take())
      if (const packed_result_t<std::int32_t> value = element->as_int(); value.ok) field = value.value;
  }
  void read(std::uint32_t& field) {
    if (const packed_node_t* element = take())
      if (const packed_result_t<std::uint32_t> value = element->as_uint(); value.ok) field = value.value;
  }
  // A signed field saved as an unsigned element.
  void read_unsigned(std::int32_t& field) {
    // Starting from the field's own bits means a failed read hands the old value back. A stored -1
    // travels as 4294967295 and returns as -1.
    std::uint32_t value = static_cast<std::uint32_t>(field);
    read(value);
    field = static_cast<std::int32_t>(value);
  }
  void read(generator_t& field) {
    const packed_node_t* element = take();
    // Unlike the plain numbers, an unreadable generator does not keep its initial state but takes
    // the fixed fallback.
    field.set_state(state_of(element).value_or(kFallbackGeneratorState));
  }
  void read(std::shared_ptr<generator_t>& field) {
    const packed_node_t* element = take();
    // Null is the saved form of an absent generator, so the pointer is left as it was.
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
      if (list_full(field.size(), cap, name)) break;
      // An unreadable child and a stored kNoCell look the same from here on. Cell lists keep both,
      // which preserves the positions of the other cells; id lists drop both.
      const std::uint32_t value = child.as_uint_or(kNoCell);
      if (value != kNoCell || keep_none) field.push_back(value);
    }
  }
  void read(std::set<std::int32_t>& field) {
    const packed_node_t* element = take();
    const packed_node_t::array_t* children = element != nullptr ? element->array() : nullptr;
    if (children == nullptr) return;
    for (const packed_node_t& child : *children) {
      if (list_full(field.size(), kListCap, "used_once_skills")) break;
      const packed_result_t<std::int32_t> value = child.as_int();
      // Zero and unreadable ids are skipped. The set merges duplicates, so the cap counts distinct
      // ids.
      if (value.ok && value.value != 0) field.insert(value.value);
    }
  }
  void read(std::unique_ptr<spawn_pick_t>& field) {
    const packed_node_t* element = take();
    const packed_node_t::array_t* children = element != nullptr ? element->array() : nullptr;
    if (children == nullptr) return;
    // From here on a pick exists even if its array is empty; it then has the fallback generator
    // and id 0. The nested cursor keeps missing parts from disturbing the outer walk.
    field = std::make_unique<spawn_pick_t>();
    element_cursor_t parts(*children);
    parts.read(field->generator);
    std::int32_t id = 0;
    parts.read(id);
    // An id whose unit record is gone (a changed table) picks nothing.
    field->id = info::find_unitinf(id) != nullptr ? static_cast<std::uint32_t>(id) : 0;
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
  // The emptiness test has to precede front(), which needs at least one element.
  if (children == nullptr || children->empty()) return nullptr;
  const packed_result_t<std::int32_t> version = children->front().as_int();
  return version.ok && version.value == kVersion ? children : nullptr;
}

// The elements of the saved arrays in their order, walked by the writer and by the reader.
template <class Walk, class Pc>
void walk_pc(Walk& walk, Pc& c) {
  // A field is known only by its position: the version is element 0, moved is 1, mark is 2.
  // Inserting, removing or swapping lines here makes existing saves load into the wrong fields
  // unless kVersion changes. A field added at the end is merely missing from older saves and keeps
  // its initial value.
  walk(c.moved);
  walk(c.mark);
  walk(c.alternate_turn);
  walk.cells(c.history, kHistoryCap, "history");
  walk(c.started);
  walk(c.exit_cell);
  walk(c.rng);
  walk(c.history_clear_turn);
  walk.as_unsigned(c.history_cleared_turn);
  walk.sense_turns(c.sense_turns);
}

template <class Walk, class Ai>
void walk_ai(Walk& walk, Ai& c) {
  // The same positional rule holds here as in walk_pc, and one list serves both directions, so the
  // writer and the reader cannot drift apart.
  walk(c.moved);
  walk(c.mark);
  walk(c.acted);
  walk(c.idle);
  walk(c.goal_cell);
  walk(c.move_rng);
  walk(c.spare_rng);
  walk.cells(c.waypoints, kWaypointCap, "waypoints");
  walk.cells(c.history, kHistoryCap, "history");
  walk(c.skill_rng);
  walk(c.attack_rng);
  walk(c.halted);
  walk(c.waited);
  walk(c.started);
  walk(c.last_skill);
  walk(c.roam_count);
  walk(c.seen_turns);
  walk(c.pursuit_turns);
  walk(c.patrol_count);
  walk(c.alerted);
  walk(c.attack_streak);
  walk(c.flee_turns);
  walk(c.marked);
  walk(c.skip_action);
  walk.sense_turns(c.sense_turns);
  walk(c.spawn_pick);
  walk(c.cooldown_turns);
  walk(c.interrupted);
  walk(c.link_serial);
  walk(c.link_turn);
  walk(c.rng);
  walk(c.search_rng);
  walk(c.reaction_stamp);
  walk(c.engaged);
  walk(c.awareness_state);
  walk.ids(c.queued_ids);
  walk(c.reaction_stamp_alt);
  walk(c.history_clear_turn);
  walk.as_unsigned(c.history_cleared_turn);
  walk(c.follow_cell);
  walk(c.traps_laid);
  walk(c.summons_made);
  walk(c.once_only_tracked);
  // The flag is passed along for the writer, which stores the set only while tracking is on; the
  // reader ignores it.
  walk.once_skills(c.once_only_tracked, c.used_once_skills);
  walk(c.hit_flags);
  walk.as_unsigned(c.back_step_turn);
  walk(c.targeted_turn);
  walk(c.targeted_dir);
}

// Writes each walked field as its element.
class element_writer_t {
 public:
  explicit element_writer_t(tree_writer_t& parent) : array_(tree_array_writer_t::open_nested(parent)) {
    array_.write_int(kVersion);
  }

  void operator()(bool field) { array_.write_bool(field); }
  void operator()(std::int32_t field) { array_.write_int(field); }
  void operator()(std::uint32_t field) { array_.write_uint(field); }
  void operator()(const generator_t& field) { write_generator(array_, field); }
  void operator()(const std::shared_ptr<generator_t>& field) { write_optional_generator(array_, field); }
  void operator()(const std::unique_ptr<generator_t>& field) { write_optional_generator(array_, field); }
  void operator()(const std::unique_ptr<spawn_pick_t>& field) {
    if (!field) {
      array_.write_null();
      return;
    }
    auto pick = tree_array_writer_t::open_nested(array_);
    write_generator(pick, field->generator);
    // Stored as a signed number because the reader takes it back through its signed overload.
    pick.write_int(static_cast<std::int32_t>(field->id));
  }
  void cells(const std::deque<std::uint32_t>& field, std::size_t, const char*) { write_cells(array_, field); }
  void as_unsigned(std::int32_t field) { array_.write_uint(static_cast<std::uint32_t>(field)); }
  // Stored as it stands and reduced to its sign on loading: 5 comes back as 2, -1 as -2, and 0
  // stays 0.
  void sense_turns(std::int32_t field) { array_.write_int(field); }
  void ids(const std::deque<std::uint32_t>& field) {
    // Null and an empty array load alike, since null has no children to read.
    if (field.empty())
      array_.write_null();
    else
      write_cells(array_, field);
  }
  void once_skills(bool tracked, const std::set<std::int32_t>& field) {
    // Ids gathered while tracking is off are not saved, and the null keeps the place of the
    // element.
    if (!tracked || field.empty()) {
      array_.write_null();
      return;
    }
    auto skills = tree_array_writer_t::open_nested(array_);
    for (const std::int32_t id : field) skills.write_int(id);
  }

 private:
  tree_array_writer_t array_;
};

// Reads each walked field from its element, past the version.
class element_reader_t : public element_cursor_t {
 public:
  // Skips the version element, which versioned_children has already checked.
  explicit element_reader_t(const packed_node_t::array_t& elements) : element_cursor_t(elements) { take(); }

  // Fields bind by reference, so a type without a matching read overload fails to compile here,
  // whereas the writer could silently convert a small integer.
  template <class Field>
  void operator()(Field& field) {
    read(field);
  }
  void cells(std::deque<std::uint32_t>& field, std::size_t cap, const char* name) {
    read(field, cap, true, name);
  }
  void as_unsigned(std::int32_t& field) { read_unsigned(field); }
  void sense_turns(std::int32_t& field) {
    read(field);
    field = normalised_sense_turns(field);
  }
  void ids(std::deque<std::uint32_t>& field) { read(field, kListCap, false, "queued_ids"); }
  void once_skills(bool, std::set<std::int32_t>& field) { read(field); }
};

}  // namespace

void pc_t::write(tree_writer_t& parent) const {
  element_writer_t writer(parent);
  walk_pc(writer, *this);
}

std::unique_ptr<pc_t> pc_t::read(const packed_node_t& array) {
  auto controller = std::make_unique<pc_t>();
  // An array of another kind or version leaves the new controller at its initial values; the
  // result is never null.
  if (const packed_node_t::array_t* children = versioned_children(array)) {
    element_reader_t reader(*children);
    walk_pc(reader, *controller);
  }
  return controller;
}

void ai_t::write(tree_writer_t& parent) const {
  element_writer_t writer(parent);
  walk_ai(writer, *this);
}

std::unique_ptr<ai_t> ai_t::read(const packed_node_t& array) {
  auto controller = std::make_unique<ai_t>();
  const packed_node_t::array_t* children = versioned_children(array);
  if (children == nullptr) return controller;
  element_reader_t reader(*children);
  walk_ai(reader, *controller);

  // A reloaded save must not replay the rolls the NPC made after it was written.
  ai_t& c = *controller;
  // An elapsed time of 12.34 gives t = 123, and the generators below skip 6, 9, 8, 7 and 2 numbers
  // in turn. The differing prime divisors shift them by unequal amounts, and the remainder keeps
  // each skip below 29. The spawn pick's generator is left alone and resumes where it was saved.
  const auto t = static_cast<std::uint32_t>(static_cast<std::int32_t>(GetElapsedTime() * 10.0));
  c.move_rng.discard(t % 13);
  c.spare_rng.discard(t % 19);
  c.skill_rng.discard(t % 23);
  c.search_rng.discard(t % 29);
  // This generator is optional and may have been saved as null.
  if (c.attack_rng) c.attack_rng->discard(t % 11);
  return controller;
}

read_controllers_t read_controllers(const packed_node_t& properties) {
  read_controllers_t controllers;
  const auto saved = [&properties](const char* key) -> const packed_node_t* {
    const packed_node_t* entry = properties.find(key);
    // A missing, empty or non-array entry means no such controller was saved, and read is not
    // called. A filled array of an unknown version still yields a controller, at its initial
    // values.
    return entry != nullptr && entry->array() != nullptr && !entry->array()->empty() ? entry : nullptr;
  };
  if (const packed_node_t* entry = saved("pc")) controllers.pc = pc_t::read(*entry);
  if (const packed_node_t* entry = saved("ai")) controllers.ai = ai_t::read(*entry);
  return controllers;
}

}  // namespace velkor::battle::logic
