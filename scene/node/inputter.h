#pragma once
// Inputter nodes: served the frame state once per pass of their game mode, the focus node
// first, then the others in ascending priority.
#include <cstdint>
#include <memory>

#include "scene/node/frame_state.h"
#include "scene/node/ptr_container.h"

namespace velkor::inputter {

extern int inserted_count;

class node_t {
 public:
  virtual void input(const state_t& state) = 0;

  int32_t priority = 0;
  // Copied into the state's receiver while the node is served.
  std::weak_ptr<void> owner;

 protected:
  ~node_t() = default;
};

class container_t : public ptr_container::container_t<node_t, container_t, std::weak_ptr<node_t>> {
 public:
  static int& family_counter() { return inserted_count; }
  static bool before(const node_t& a, const node_t& b) { return a.priority < b.priority; }

  // The input dispatch; the state's receiver names the served node's owner during each call and
  // is empty afterwards.
  void input(state_t& state);

  std::weak_ptr<node_t> focus;
};

}  // namespace velkor::inputter
