/*
 * Decides whether a queued command belongs to a wanted unit, by asking with dynamic casts which
 * unit roles the node has. Finished nodes never match, odd waits come next and match without a
 * look at units, and then the single unit is tried before the list. The unit lists are searched by
 * halving, so they must be sorted.
 */
#include "interface/command/actor_selection.h"

#include <algorithm>
#include <cstring>

#include "interface/command/command.h"
#include "interface/command/waits.h"

namespace velkor::Interface {
namespace {

bool contains(const std::vector<std::int32_t>& sorted, std::int32_t unit) {
  return std::binary_search(sorted.begin(), sorted.end(), unit);
}

}  // namespace

bool is_actor_t::operator()(const driver::node_t& node) const {
  if (node.finished) return false;
  if (dynamic_cast<const odd_t*>(&node) != nullptr) return true;
  if (const auto* one = dynamic_cast<const has_actor_t*>(&node)) return one->unit == unit;
  if (const auto* many = dynamic_cast<const has_actors_t*>(&node)) return contains(many->units, unit);
  return false;
}

is_actors_t::is_actors_t(const void* records, std::size_t count, std::size_t stride, std::int32_t a,
                         std::int32_t b) {
  if (records != nullptr) {
    units.reserve(count + 2);
    const auto* bytes = static_cast<const unsigned char*>(records);
    for (std::size_t i = 0; i < count; ++i) {
      std::int32_t id;
      // Copied bytewise because a record at an arbitrary stride need not be aligned for a 32-bit
      // read.
      std::memcpy(&id, bytes + i * stride, sizeof id);
      units.push_back(id);
    }
  }
  if (a != 0) units.push_back(a);
  if (b != 0) units.push_back(b);
  // Duplicate ids are kept; they do not change what the search finds.
  std::sort(units.begin(), units.end());
}

is_actors_t::is_actors_t(const std::vector<std::int32_t>& ids) {
  units.reserve(ids.size() + 2);
  units = ids;
  std::sort(units.begin(), units.end());
}

// The caller's list is not sorted here, so it must already be ascending.
is_actors_t is_actors_t::borrowing(const std::vector<std::int32_t>& sorted) {
  is_actors_t predicate;
  predicate.in_use = &sorted;
  return predicate;
}

// Takes the list the other one reads, borrowed or owned, while in_use keeps its default of this
// object's own units. Copying the pointer instead would tie the copy to the other's storage.
is_actors_t::is_actors_t(const is_actors_t& other) : units(*other.in_use) {}

is_actors_t& is_actors_t::operator=(const is_actors_t& other) {
  if (this != &other) units = *other.in_use;
  in_use = &units;
  return *this;
}

bool is_actors_t::operator()(const driver::node_t& node) const {
  if (node.finished) return false;
  if (dynamic_cast<const odd_t*>(&node) != nullptr) return true;
  if (const auto* one = dynamic_cast<const has_actor_t*>(&node)) return contains(*in_use, one->unit);
  if (const auto* many = dynamic_cast<const has_actors_t*>(&node)) {
    // One shared unit is enough: a command on 3 and 7 matches a selection of 5 and 7.
    return std::any_of(many->units.begin(), many->units.end(),
                       [this](std::int32_t unit) { return contains(*in_use, unit); });
  }
  return false;
}

}  // namespace velkor::Interface
