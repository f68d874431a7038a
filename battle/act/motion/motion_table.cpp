/*
 * Builds the motion map from the value tree and answers lookups in it. Each definition is read
 * front to back by a reader that remembers the latest timing event, and each later part or end
 * event is filed under that anchor and time. Modifier bits choose the lists a part goes into. The
 * shared table is built on first use and only read from then on.
 */
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include "battle/act/motion/make_part.h"
#include "battle/act/motion/modifier_bits.h"
#include "battle/act/motion/motion.h"
#include "vlib/files/data_file.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/value_cursor.h"

// "btMotion": one value tree.
//   root      object: motion id as decimal text -> object
//   motion    object: variant key as decimal text -> definition (array)
//   definition [number?] [name slot?] event...
//     number  an integer or real, read as unsigned 32-bit
//     name    consumed unless null; a string (upper-cased) or else no name
//     event   [code (int32), item 1, item 2, ...]
//             code & 0x1F00 set: timing event (anchor flags, time = item 1)
//             code & 0xFF == 0x80: end event; otherwise a part of kind code & 0xFF,
//             routed by the modifier bits code & 0x0FFF0000
namespace velkor::battle::act {

namespace {

constexpr std::int32_t kEndKind = 0x80;
// The longest any action's motion runs; a later time would hold the battle's next command for good.
constexpr double kLongestMotionSeconds = 60.0;

// Plain decimal digits that fit 32 bits; anything else is refused.
std::optional<std::uint32_t> decimal_key(const string_t& key) {
  const std::string_view text = key.view();
  if (text.empty()) return std::nullopt;
  // The limit is checked after each digit, so the 64-bit sum cannot overflow however long the text
  // is. "4294967295" is accepted and "4294967296" refused; leading zeros are allowed, so "007"
  // reads as 7.
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool is_number(const packed_node_t& node) {
  const int type = node.type();
  return type == packed_int || type == packed_uint || type == packed_real;
}

// The state of one definition while its events are read in order. Events before the first timing
// event are filed under anchor 0x100 at time 0.0.
struct motion_reader_t {
  motion_t& motion;
  std::uint32_t motion_id;
  const char* file_name;
  std::uint32_t anchor = 0x100;
  double time = 0.0;

  void add_part(part_list_t& list, std::int32_t kind, std::uint32_t modifiers, const packed_node_t& event) {
    // Starts at element 1, past the code. Each call makes its own cursor, so an event added to two
    // lists is read from its first item both times.
    value_cursor_t cursor(event.array(), 1);
    std::shared_ptr<part_t> part = make_part(kind, cursor, modifiers);
    if (!part) return;
    // The flags cover all six lists, including ones a given action does not play, so has_timing
    // says only that planning may find something to do.
    motion.has_timing = motion.has_timing || part->has_timing();
    motion.has_damage = motion.has_damage || part->is_damage();
    motion.has_valets_flash = motion.has_valets_flash || part->is_valets_flash();
    // The time is a map key and must not be NaN, which would break the map's ordering; read_timing
    // makes sure of that.
    list[anchor][time].push_back(std::move(part));
  }

  void read_timing(std::uint32_t code, const packed_node_t::array_t& items) {
    // Replaces the earlier anchor and time instead of adding to them: after timing events of 0.5
    // and 1.0, the next part is filed at 1.0, not 1.5.
    anchor = code & modifier::kAnchorMask;
    time = items.size() > 1 ? items[1].as_double_or(0.0) : 0.0;
    // A time that is not a number cannot be ordered among the others.
    if (std::isnan(time)) {
      LogPrintf("%s: motion 0x%08X: a timing event's time is not a number; 0.0 is used", file_name,
                static_cast<unsigned>(motion_id));
      time = 0.0;
    } else if (!(std::fabs(time) <= kLongestMotionSeconds)) {
      LogPrintf("%s: motion 0x%08X: a timing event's time %g is beyond the %g seconds a motion can last; 0.0 is used",
                file_name, static_cast<unsigned>(motion_id), time, kLongestMotionSeconds);
      // The limit holds for both signs: 60 and -60 are kept, 60.5 becomes 0.0. The new anchor
      // stays in force either way.
      time = 0.0;
    }
  }

  // The event must be a non-empty array, which read_definition checks before calling.
  void read_event(const packed_node_t& event) {
    const packed_node_t::array_t& items = *event.array();
    const packed_result_t<std::int32_t> read = items[0].as_int();
    // A code that cannot be read as an integer counts as 0, which has no anchor flags and a kind
    // that makes no part, so the event is dropped.
    const std::uint32_t code = read.ok ? static_cast<std::uint32_t>(read.value) : 0;
    // Tested before the kind, so any anchor flag makes this a timing event whatever the low byte
    // holds.
    if ((code & modifier::kAnchorMask) != 0) {
      read_timing(code, items);
      return;
    }
    const std::int32_t kind = static_cast<std::int32_t>(code & modifier::kKindMask);
    const std::uint32_t modifiers = code & modifier::kMask;
    if (kind == kEndKind) {
      // The end takes the anchor and time in force here. A later end event in the same definition
      // replaces it.
      motion.end_anchor = anchor;
      motion.end_time = time;
      motion.end_code = modifiers;
      return;
    }
    // These three bits can be combined, and each one set adds a separate part: code 0x00030004
    // puts a hit mark in both the staged and the unmarked list. A routed event skips the moved,
    // still and common lists.
    const bool routed = (modifiers & (modifier::kStaged | modifier::kMarked | modifier::kUnmarked)) != 0;
    if (modifiers & modifier::kStaged) add_part(motion.staged_parts, kind, modifiers, event);
    if (modifiers & modifier::kMarked) add_part(motion.marked_parts, kind, modifiers, event);
    if (modifiers & modifier::kUnmarked) add_part(motion.unmarked_parts, kind, modifiers, event);
    if (routed) return;
    // When both bits are set, moved wins over still.
    if (modifiers & modifier::kMoved) add_part(motion.moved_parts, kind, modifiers, event);
    else if (modifiers & modifier::kStill) add_part(motion.still_parts, kind, modifiers, event);
    else add_part(motion.parts, kind, modifiers, event);
  }
};

// Reads one definition into its record; true when the name slot took an event.
bool read_definition(motion_t& motion, std::uint32_t id, const packed_node_t::array_t& elements,
                     const char* file_name) {
  // Expects at least one element; the caller skips empty definitions.
  std::size_t index = 0;
  if (is_number(elements[0])) {
    motion.number = elements[0].as_uint_or(0);
    index = 1;
  }
  bool name_took_event = false;
  // A null in the name slot is not consumed here, but the loop below passes over it because it is
  // not an array.
  if (index < elements.size() && elements[index].type() != packed_null) {
    const packed_node_t& slot = elements[index++];
    // An array in this slot is used up as the name, so its event is not played and the name stays
    // empty. The caller logs this.
    name_took_event = slot.is_array();
    motion.name = slot.is_string() ? slot.as_string().value : string_t();
    motion.name.make_upper();
  }
  motion_reader_t reader{motion, id, file_name};
  for (; index < elements.size(); ++index) {
    const packed_node_t& element = elements[index];
    if (element.is_array() && !element.array()->empty()) reader.read_event(element);
  }
  return name_took_event;
}

}  // namespace

void add_motion_definitions(motion_map_t& motions, const packed_node_t& root, const char* file_name) {
  const packed_node_t::object_t* ids = root.object();
  if (ids == nullptr) return;
  // Keys already warned about. Texts such as "7" and "007" lead to the same key, and this keeps
  // the warning to one per motion and variant.
  std::set<std::uint64_t> told;
  for (const auto& [id_text, variants] : *ids) {
    const std::optional<std::uint32_t> id = decimal_key(id_text);
    if (!id) {
      LogPrintf("%s: motion key \"%s\" is not a 32-bit decimal number; skipped", file_name, id_text.c_str());
      continue;
    }
    if (!variants.is_object()) continue;
    for (const auto& [variant_text, definition] : *variants.object()) {
      const std::optional<std::uint32_t> variant = decimal_key(variant_text);
      if (!variant) {
        LogPrintf("%s: motion %u: variant key \"%s\" is not a 32-bit decimal number; skipped", file_name, *id,
                  variant_text.c_str());
        continue;
      }
      const packed_node_t::array_t* elements = definition.array();
      if (elements == nullptr || elements->empty()) continue;
      const std::uint64_t key = motion_key(*id, *variant);
      // A key met again continues the same record: its parts join those already filed, while a new
      // number, name or end replaces the old one.
      if (read_definition(motions[key], *id, *elements, file_name) && told.insert(key).second)
        LogPrintf("%s: motion 0x%08X variant %u has no number; its first event was read as its name", file_name,
                  static_cast<unsigned>(*id), static_cast<unsigned>(*variant));
    }
  }
}

motion_map_t read_motion_file(const char* path) {
  motion_map_t motions;
  if (path == nullptr) return motions;
  std::uint32_t size = 0;
  // Declared before the tree so that it is destroyed after it; the tree never outlives the bytes
  // it was read from.
  const std::unique_ptr<void, decltype(&std::free)> block(LoadWholeFile(path, &size, 0), &std::free);
  if (!block) return motions;
  const auto* first = static_cast<const std::uint8_t*>(block.get());
  const packed_node_t root = ReadDataTree(first, first + size, {"btMotion", false, false});
  add_motion_definitions(motions, root, "btMotion");
  return motions;
}

const motion_map_t& load_motions() {
  // A local static is initialised once, even when threads race to the first call. A missing file
  // leaves an empty map that is kept, with no second attempt.
  static const motion_map_t motions = read_motion_file(GetResourcePathA(4, "btMotion"));
  return motions;
}

// For id 5 and variant 3 the key 0x300000005 is tried first, then plain 5. The pointer refers into
// the map, so it is valid only as long as the map keeps that entry.
const motion_t* find_motion(const motion_map_t& motions, std::uint32_t id, std::uint32_t variant) {
  if (variant != 0) {
    const auto own = motions.find(motion_key(id, variant));
    if (own != motions.end()) return &own->second;
  }
  const auto common = motions.find(motion_key(id, 0));
  return common != motions.end() ? &common->second : nullptr;
}

const motion_t* find_motion(std::uint32_t id, std::uint32_t variant) {
  return find_motion(load_motions(), id, variant);
}

}  // namespace velkor::battle::act
