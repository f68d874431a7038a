#pragma once
// A boss that withdrew from the floor keeps a reserved place; for the length of one NPC turn it
// stands there, so that sight, range and skill tests of the turn use that place. The guard
// puts it back where it stood.
#include <cstdint>
#include <memory>

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::npc {

class relocation_guard_t {
 public:
  relocation_guard_t(std::weak_ptr<unit::unit_t> unit, std::int32_t saved_x, std::int32_t saved_z)
      : unit(std::move(unit)), saved_x(saved_x), saved_z(saved_z) {}
  // Puts a still living unit back at its saved origin, keeping its size.
  ~relocation_guard_t();
  relocation_guard_t(const relocation_guard_t&) = delete;
  relocation_guard_t& operator=(const relocation_guard_t&) = delete;

  std::weak_ptr<unit::unit_t> unit;
  std::int32_t saved_x;
  std::int32_t saved_z;
};

// Empty when nothing was moved.
using relocation_slot_t = std::unique_ptr<relocation_guard_t>;

// A boss with a kind-3 reservation of its own moves to the reserved point (the first such
// record in table order); any other unit gets an empty slot and stays.
relocation_slot_t make_reserved_relocation(unit::unit_t& unit);
// Empties the slot, putting its unit back.
void release_relocation(relocation_slot_t& slot);

}  // namespace velkor::battle::npc
