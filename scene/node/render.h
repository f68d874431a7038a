#pragma once
// Render nodes: the 3D scene's pass calls them in descending depth.
#include <cstdint>

#include "scene/node/ptr_container.h"

namespace velkor::render {

// The render context and the view capture belong to the 3D render pass.
struct context_t;
struct view_capture_t;

// The render-order stamp: raised by every insertion into any render container and by every
// change of a node's depth. A 32-bit count that wraps, so a long session never overflows it.
extern std::uint32_t inserted_count;

class node_t : public velkor::noncopyable {
 public:
  virtual void pre_render(const view_capture_t& view);
  virtual void render(context_t& context) = 0;

  // A class that changes it increments inserted_count so that containers sort again.
  float depth = 1.0f;

 protected:
  ~node_t() = default;
};

class container_t
    : public ptr_container::container_t<node_t, container_t, std::weak_ptr<node_t>>,
      public velkor::noncopyable {
 public:
  static std::uint32_t& family_counter() { return inserted_count; }
  static bool before(const node_t& a, const node_t& b) { return a.depth > b.depth; }

  void render(context_t& context);
  // Unsorted, as the pass asks every node before the first render.
  void pre_render_all(const view_capture_t& view);
};

}  // namespace velkor::render
