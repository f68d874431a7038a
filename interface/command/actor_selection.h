#pragma once
// The predicates by which a join picks the pending commands of given units out of a queue: the
// commands bound to one of the units, and every unfinished odd wait whatever its units.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkor::driver {
class node_t;
}

namespace velkor::Interface {

class is_actor_t {
 public:
  explicit is_actor_t(std::int32_t unit) : unit(unit) {}

  bool operator()(const driver::node_t& node) const;

  std::int32_t unit;
};

class is_actors_t {
 public:
  // Records of `stride` bytes whose first 32 bits are a unit id (none when `records` is null),
  // then up to two more ids, each only when it is not 0.
  is_actors_t(const void* records, std::size_t count, std::size_t stride, std::int32_t a, std::int32_t b);
  explicit is_actors_t(const std::vector<std::int32_t>& ids);
  // Reads `sorted` in place while the call that made the predicate runs; a copy of the
  // predicate owns a copy of the list, so it never outlives the borrowed vector.
  static is_actors_t borrowing(const std::vector<std::int32_t>& sorted);

  is_actors_t(const is_actors_t& other);
  is_actors_t& operator=(const is_actors_t& other);

  bool operator()(const driver::node_t& node) const;
  const std::vector<std::int32_t>& list() const { return *in_use; }
  bool borrowed() const { return in_use != &units; }

 private:
  is_actors_t() = default;

  std::vector<std::int32_t> units;
  const std::vector<std::int32_t>* in_use = &units;
};

}  // namespace velkor::Interface
