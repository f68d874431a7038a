/*
 * Turns a motion's event array into event objects keyed by time. One cursor walks each element:
 * the kind and time come off first, then the case for that kind takes its own values in record
 * order. An element that gives no event is dropped without ending the read, so the rest of the
 * list still loads.
 */
#include "puppet/table/event_list_reader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "puppet/event/event_kinds.h"
#include "puppet/table/locus_param_reader.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::puppet {
namespace {

// Runs the cursor to its end, so it has to be the last read of a record. Values that do not
// convert and -1 are left out: after the kind and time, the values 2, -1, 3 give the slots 2 and
// 3.
std::vector<std::int32_t> read_slots(value_cursor_t& cursor) {
  std::vector<std::int32_t> slots;
  while (const packed_node_t* value = cursor.next()) {
    const auto slot = value->as_int();
    if (slot.ok && slot.value != -1) slots.push_back(slot.value);
  }
  return slots;
}

std::unique_ptr<event_t> make_event(std::int32_t kind, value_cursor_t& cursor) {
  switch (kind) {
    case 0: {
      // The values are read into locals first because C++ does not fix the order in which call
      // arguments are evaluated; two cursor reads inside one call could come out swapped.
      velkor::string_t sound = cursor.read_string_only();
      const float volume = cursor.read_float(1.0f);
      return std::make_unique<sound_t>(std::move(sound), volume);
    }
    case 1: {
      const std::int32_t code = cursor.read_int(0);
      const double value = cursor.read_double(0.0);
      return std::make_unique<callback_t>(code, value);
    }
    case 2: {
      const std::int32_t locater = cursor.read_int(-1);
      const float size_factor = cursor.read_float(0.0f);
      const bool raised = cursor.read_bool();
      return std::make_unique<smoke_t>(locater, size_factor, raised);
    }
    case 4:
      return std::make_unique<show_accessory_t>(read_slots(cursor));
    case 5:
      return std::make_unique<hide_accessory_t>(read_slots(cursor));
    case 6: {
      const std::int32_t owner = cursor.read_int(-1);
      return std::make_unique<begin_locus_t>(owner, read_locus_param(cursor));
    }
    default:
      return nullptr;
  }
}

}  // namespace

event_map_t read_event_list(const packed_node_t& value) {
  event_map_t events;
  const auto* elements = value.array();
  if (elements == nullptr) return events;
  for (const packed_node_t& element : *elements) {
    const auto* values = element.array();
    // The size test also guarantees that the kind exists, which is why it is dereferenced below
    // without a null check.
    if (values == nullptr || values->size() < 2) continue;
    value_cursor_t cursor(values);
    // The kind is taken as it converts, so a kind that is not a number counts as 0.
    const std::int32_t kind = cursor.next()->as_int().value;
    // NaN stands for a missing time and must not become a key: it compares false with every
    // number, which would break the ordering the multimap relies on.
    const double time = cursor.read_double(std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(time)) continue;
    if (auto event = make_event(kind, cursor)) events.emplace(time, std::move(event));
  }
  return events;
}

}  // namespace velkor::puppet
