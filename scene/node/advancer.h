#pragma once
// Advancer nodes: advanced once per pass of their game mode, in ascending priority.
#include <cstdint>

#include "scene/node/frame_state.h"
#include "scene/node/ptr_container.h"

namespace velkor::advancer {

// Every insert into any advancer container moves it, so every advancer container sorts again.
extern int inserted_count;

class node_t : public velkor::noncopyable {
 public:
  virtual void advance(const inputter::state_t& state) = 0;

  int32_t priority = 0;

 protected:
  ~node_t() = default;
};

class container_t
    : public ptr_container::container_t<node_t, container_t, std::weak_ptr<node_t>>,
      public velkor::noncopyable {
 public:
  static int& family_counter() { return inserted_count; }
  static bool before(const node_t& a, const node_t& b) { return a.priority < b.priority; }

  // Sorts when needed, then advances every live node.
  void advance_all(const inputter::state_t& state);
};

}  // namespace velkor::advancer
