#pragma once
// The battle's units by serial, a map whose nodes are counted as they are made and freed, and a
// list of its entries kept beside it. The turn code walks the units many times a turn (the AI
// asks who stands near, the turn order who is left); a walk over the map goes node to node, each
// step waiting for the last, where a walk over the list reads entries that do not wait for each
// other. The list holds the map's own entries, so a unit put in the place of another under the
// same serial is read as the map holds it; it is taken again whenever a node of any such map was
// made or freed since, or the map is not the one it was taken from.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace velkor::battle {

namespace unit {
class unit_t;
}

// How many nodes the unit maps have made and freed, all maps together.
inline std::atomic<std::uint64_t> unit_map_node_count{0};

template <class T>
struct counted_node_allocator_t {
  using value_type = T;

  counted_node_allocator_t() noexcept = default;
  template <class U>
  counted_node_allocator_t(const counted_node_allocator_t<U>&) noexcept {}

  T* allocate(std::size_t count) {
    unit_map_node_count.fetch_add(1, std::memory_order_relaxed);
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* pointer, std::size_t count) noexcept {
    unit_map_node_count.fetch_add(1, std::memory_order_relaxed);
    std::allocator<T>().deallocate(pointer, count);
  }

  template <class U>
  friend bool operator==(const counted_node_allocator_t&, const counted_node_allocator_t<U>&) noexcept {
    return true;
  }
};

using unit_map_t =
    std::map<std::int32_t, std::shared_ptr<unit::unit_t>, std::less<std::int32_t>,
             counted_node_allocator_t<std::pair<const std::int32_t, std::shared_ptr<unit::unit_t>>>>;
using unit_entry_t = unit_map_t::value_type;

// The entries of one unit map in its order. The list stands for the map while no node was made or
// freed and the map is the same object, of the same size, beginning with the same node (a map
// moved or swapped into another takes its nodes along without making any); walks that may add
// or remove a unit take the map itself.
class unit_entries_t {
 public:
  std::span<const unit_entry_t* const> of(const unit_map_t& units) {
    if (!stands_for(units)) take(units);
    return entries_;
  }
  // Whether the list stands for `units` as it is now.
  bool stands_for(const unit_map_t& units) const {
    return map_ == &units && count_ == unit_map_node_count.load(std::memory_order_relaxed) &&
           entries_.size() == units.size() && (units.empty() || entries_.front() == &*units.begin());
  }

 private:
  void take(const unit_map_t& units) {
    entries_.clear();
    entries_.reserve(units.size());
    for (const unit_entry_t& entry : units) entries_.push_back(&entry);
    map_ = &units;
    count_ = unit_map_node_count.load(std::memory_order_relaxed);
  }

  const unit_map_t* map_ = nullptr;
  std::uint64_t count_ = 0;
  std::vector<const unit_entry_t*> entries_;
};

}  // namespace velkor::battle
