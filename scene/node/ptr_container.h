#pragma once
// The list every node family runs its passes over. It observes nodes (through weak pointers, or
// for driver nodes owns them through shared pointers) and tolerates every change during a pass:
// nodes appended during a pass are called in that pass (except after the last entry's call in the
// outermost pass), nodes that expire are skipped, and only the outermost pass unlinks them.
// Sorting happens only when the family's insertion counter moved and no pass runs.
// The entries' links come from one pool of the process, which keeps the links of the nodes that
// left for the next ones: orders queued on the view turn after turn ask the heap for none.
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <memory_resource>
#include <type_traits>
#include <utility>

#include "vlib/kept_pool.h"
#include "vlib/noncopyable.h"

namespace velkor {

// The key of containers that keep their insertion order and never sort.
struct none_key {};

}  // namespace velkor

namespace velkor::ptr_container {

namespace detail {

// Never destroyed: a list held by a static may still free its links while the process ends.
struct link_pool_tag;
inline std::pmr::memory_resource* link_pool() { return kept_pool<link_pool_tag>(); }

template <class Node>
std::shared_ptr<Node> lock(const std::weak_ptr<Node>& entry) {
  return entry.lock();
}
template <class Node>
const std::shared_ptr<Node>& lock(const std::shared_ptr<Node>& entry) {
  return entry;
}
template <class Node>
bool expired(const std::weak_ptr<Node>& entry) {
  return entry.expired();
}
template <class Node>
bool expired(const std::shared_ptr<Node>& entry) {
  return entry == nullptr;
}

}  // namespace detail

// Key is none_key (no order) or the family container itself, which then provides
// `static int& family_counter()` (or a 32-bit unsigned counter) and
// `static bool before(const Node&, const Node&)`.
template <class Node, class Key, class Ptr>
class container_t {
 public:
  static constexpr bool keyed = !std::is_same_v<Key, none_key>;

  container_t() {
    if constexpr (keyed) sorted_count = static_cast<std::uint32_t>(Key::family_counter());
  }
  virtual ~container_t() = default;
  container_t(const container_t&) = delete;
  container_t& operator=(const container_t&) = delete;

  // Appends the node part of `p` (nothing for an empty pointer); returns p.
  template <class T>
  const std::shared_ptr<T>& insert(const std::shared_ptr<T>& p) {
    if (pass_depth == 0) prune_ends();
    if (!p) return p;
    list.emplace_back(std::shared_ptr<Node>(p, static_cast<Node*>(p.get())));
    if constexpr (keyed) ++Key::family_counter();
    return p;
  }

  // Resets every entry that points to `node` in place; the entries leave by pruning.
  void remove(const Node* node) {
    if (node == nullptr) return;
    for (Ptr& entry : list) {
      bool same;
      {
        auto held = detail::lock(entry);
        same = held.get() == node;
      }
      if (same) entry = Ptr();
    }
  }

  // Runs f(node) on every live node in list order.
  template <class F>
  void call_each(F&& f) {
    call_matching(std::forward<F>(f), [](const Node&) { return true; });
  }

  // As call_each, calling only nodes that `wanted` accepts.
  template <class F, class P>
  void call_matching(F&& f, P&& wanted) {
    ++pass_depth;
    struct depth_guard_t {
      int& depth;
      ~depth_guard_t() { --depth; }
    } guard{pass_depth};
    auto it = list.begin();
    while (it != list.end()) {
      if (pass_depth == 1) {
        auto next = std::next(it);
        if (auto node = std::shared_ptr<Node>(detail::lock(*it))) {
          if (wanted(*node)) f(*node);
        } else {
          list.erase(it);
        }
        it = next;
      } else {
        if (auto node = std::shared_ptr<Node>(detail::lock(*it))) {
          if (wanted(*node)) f(*node);
        }
        ++it;
      }
    }
  }

  void sort_if_inserted() {
    if constexpr (keyed) {
      const auto stamp = static_cast<std::uint32_t>(Key::family_counter());
      if (stamp == sorted_count || pass_depth != 0) return;
      sorted_count = stamp;
      pass_depth = 1;
      list.sort([](const Ptr& a, const Ptr& b) {
        auto left = detail::lock(a);
        auto right = detail::lock(b);
        if (!left) return false;
        if (!right) return true;
        return Key::before(*left, *right);
      });
      pass_depth = 0;
    }
  }

  // Drops every entry: reset in place while a pass runs, else freed.
  void empty_all() {
    if (pass_depth == 0) {
      list.clear();
      return;
    }
    for (Ptr& entry : list) entry = Ptr();
  }

  // Drops expired entries from the back, then from the front, until a live one ends the list.
  void prune_ends() {
    while (!list.empty() && detail::expired(list.back())) list.pop_back();
    while (!list.empty() && detail::expired(list.front())) list.pop_front();
  }

  std::pmr::list<Ptr> list{detail::link_pool()};
  int pass_depth = 0;
  std::uint32_t sorted_count = 0;
};

}  // namespace velkor::ptr_container
