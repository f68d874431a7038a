#pragma once
// Emptied containers kept for reuse. A text or a list that a turn makes and drops again (a log
// line, an order's units, the objects a view change lets go) takes the room a dropped one left
// instead of asking the heap for it. At most `kMostSpares` of a type are kept. One that holds no
// room of its own is not kept at all, nor one larger than `kLargestSpareBytes`: a single huge
// text from a damaged table is not held for the rest of the run. Like the kept pools, the shelf
// is never destroyed, since a container may be given back while the process ends.
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "vlib/kept_pool.h"

namespace velkor {

inline constexpr std::size_t kMostSpares = 256;
inline constexpr std::size_t kLargestSpareBytes = 64 * 1024;

namespace detail {

template <class Container>
struct spare_shelf_t {
  spare_shelf_t() { kept.reserve(kMostSpares); }
  std::mutex lock;
  std::vector<Container> kept;
};

template <class Container>
spare_shelf_t<Container>& spare_shelf() {
  static spare_shelf_t<Container>* const shelf = new spare_shelf_t<Container>();
  return *shelf;
}

}  // namespace detail

// An empty container, with the room of one given back when there is one.
template <class Container>
Container take_spare() {
  detail::spare_shelf_t<Container>& shelf = detail::spare_shelf<Container>();
  const std::lock_guard<std::mutex> held(shelf.lock);
  if (shelf.kept.empty()) return Container();
  Container taken = std::move(shelf.kept.back());
  shelf.kept.pop_back();
  return taken;
}

// Empties the container and keeps its room for the next `take_spare`. With the shelf full, it
// takes the place of the last one given back.
template <class Container>
  requires(!std::is_lvalue_reference_v<Container>)
void give_back_spare(Container&& used) {
  used.clear();
  const std::size_t room = used.capacity();
  if (room <= Container().capacity() || room > kLargestSpareBytes / sizeof(typename Container::value_type)) return;
  detail::spare_shelf_t<Container>& shelf = detail::spare_shelf<Container>();
  const std::lock_guard<std::mutex> held(shelf.lock);
  if (shelf.kept.size() < kMostSpares)
    shelf.kept.push_back(std::move(used));
  else
    shelf.kept.back() = std::move(used);
}

namespace detail {

template <class Container>
struct shared_spare_t {
  ~shared_spare_t() { give_back_spare(std::move(held)); }
  Container held = take_spare<Container>();
};

}  // namespace detail

// An empty container to share, with a spare's room, that gives its room back when its last
// holder lets it go. The block that holds it and its count comes from `pool`.
template <class Container>
std::shared_ptr<Container> make_shared_spare(std::pmr::memory_resource* pool) {
  const auto shared = make_shared_in<detail::shared_spare_t<Container>>(pool);
  return std::shared_ptr<Container>(shared, &shared->held);
}

}  // namespace velkor
