/*
 * Builds the record of one motion from its tree value. A value that is not an object is read as
 * the list of parts; an object is split by the letter in each key into parts, events and timing
 * marks. The record is made on the first usable piece, so a motion that offers none gets no
 * record. The marks depend on each other and are settled once the whole object has been read.
 */
#include "puppet/table/motion_reader.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "puppet/table/event_list_reader.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::puppet {
namespace {

using anime_inf_t = implement_t::anime_inf_t;

// Finds or makes the record that all members of one motion write into. Indexing the map adds a
// null pointer for a new name, which is filled at once.
anime_inf_t& motion_of(const velkor::string_t& name, implement_t::table_entry_t& entry) {
  std::shared_ptr<anime_inf_t>& motion = entry.motions[name];
  if (!motion) motion = std::make_shared<anime_inf_t>();
  return *motion;
}

// [flags, then by flag: wait (1), count (2), offset (4), name (8)].
bool read_part(const packed_node_t& element, name_interner_t& names, anime_part_t& part) {
  const auto* values = element.array();
  if (values == nullptr || values->empty()) return false;
  const auto flags = (*values)[0].as_int();
  if (!flags.ok) return false;
  // Starts after the flags. Only values whose bit is set are present, in the order of the reads
  // below: [3, 1.5, 2] is a wait of 1.5 with a count of 2, while [2, 2] is a count alone.
  value_cursor_t cursor(values, 1);
  // The top bit is cleared, so it can never reach the code that uses the flags.
  part.flags = static_cast<std::uint32_t>(flags.value) & 0x7FFFFFFFu;
  // The wait has to be stored before the count: it writes all eight bytes of the shared field and
  // would wipe a count already there.
  if (part.flags & anime_part_t::wait_flag) part.set_wait(cursor.read_double(0.0));
  if (part.flags & anime_part_t::count_flag) part.set_count(cursor.read_int(0));
  if (part.flags & anime_part_t::offset_flag) part.offset = cursor.read_double(0.0);
  if (part.flags & anime_part_t::name_flag) {
    if (const packed_node_t* name = cursor.next()) part.name = names.intern(scalar_text(*name).value);
  }
  return true;
}

void read_parts(const velkor::string_t& name, const packed_node_t& value, name_interner_t& names,
                implement_t::table_entry_t& entry) {
  const auto* elements = value.array();
  if (elements == nullptr) return;
  auto parts = std::make_shared<std::vector<anime_part_t>>();
  for (const packed_node_t& element : *elements) {
    anime_part_t part;
    if (read_part(element, names, part)) parts->push_back(std::move(part));
  }
  // Parts are stored only when at least one was readable, which keeps a null pointer as the sign
  // of a motion without parts.
  if (!parts->empty()) motion_of(name, entry).source->parts = std::move(parts);
}

// Looks at the stored type instead of trying a conversion, so a mark written as text is ignored.
bool is_number(const packed_node_t& value) {
  const int type = value.type();
  return type == packed_int || type == packed_uint || type == packed_real;
}

void read_mark(char letter, const velkor::string_t& name, const packed_node_t& value,
               implement_t::table_entry_t& entry) {
  if (!is_number(value)) return;
  anime_inf_t& motion = motion_of(name, entry);
  implement_t::anime_source_t& source = *motion.source;
  switch (letter) {
    case 'L':
      source.L = value.double_value();
      break;
    case 'H':
      source.H = value.double_value();
      // Records that a value was written, since an H of 0 looks the same as the default.
      source.H_or_D_given = true;
      break;
    case 'D':
      source.D = value.double_value();
      source.H_or_D_given = true;
      break;
    case 'P': {
      const auto scale = value.as_float();
      motion.P = scale.ok ? scale.value : std::numeric_limits<float>::quiet_NaN();
      break;
    }
    default:
      break;
  }
}

void read_events_of(const velkor::string_t& name, const packed_node_t& value, implement_t::table_entry_t& entry) {
  event_map_t events = read_event_list(value);
  if (!events.empty()) motion_of(name, entry).events = std::move(events);
}

// A positive L moves H and D later by L; a negative one counts as its magnitude.
void settle_lead(const velkor::string_t& name, implement_t::table_entry_t& entry) {
  const auto found = entry.motions.find(name);
  if (found == entry.motions.end() || !found->second || !found->second->source) return;
  implement_t::anime_source_t& source = *found->second->source;
  // With L 0.5 and H 2, H becomes 2.5; with L -0.5, L becomes 0.5 and H stays 2. A D that was not
  // given is NaN and stays NaN through the addition.
  if (source.L > 0.0) {
    source.H += source.L;
    source.D += source.L;
  } else if (source.L < 0.0) {
    source.L = -source.L;
  }
}

}  // namespace

void read_motion(const velkor::string_t& name, const packed_node_t& value, name_interner_t& names,
                 implement_t::table_entry_t& entry) {
  const auto* keys = value.object();
  if (keys == nullptr) {
    read_parts(name, value, names, entry);
    return;
  }
  for (const auto& [key, member] : *keys) {
    // Keys have two characters and only the second is looked at; keys of other lengths are
    // ignored.
    if (key.length() != 2) continue;
    const char letter = key.c_str()[1];
    switch (letter) {
      case 'A':
        read_parts(name, member, names, entry);
        break;
      case 'E':
        read_events_of(name, member, entry);
        break;
      case 'L':
      case 'H':
      case 'D':
      case 'P':
        read_mark(letter, name, member, entry);
        break;
      default:
        break;
    }
  }
  // Waits for the end of the loop because L may come after H or D in the object.
  settle_lead(name, entry);
}

}  // namespace velkor::puppet
