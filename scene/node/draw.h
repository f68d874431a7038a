#pragma once
// Draw nodes and the draw context. Draw nodes are prepared and drawn in ascending priority, a
// larger depth first among equal priorities. A parent hands each of its nodes a context
// (bone_t): the combined matrix, the texture filter and blend wanted and already in effect,
// pixel snapping and the opacity of everything below it.
#include <climits>
#include <cstdint>
#include <optional>

#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "scene/node/ptr_container.h"
#include "scene/node/raw_blend_guard.h"

namespace velkor::draw {

extern int inserted_count;

enum priority_id : int32_t {
  PRIORITY_MIN = INT_MIN,
  PRIORITY_BACK = -1,    // the last priority of the 3D scene's back layer
  PRIORITY_FRONT = 0,    // the first priority of the front layer
  PRIORITY_RESTORE = 1,  // the world-transform reset of every game mode
  PRIORITY_LETTERBOX = INT_MAX - 1,
  PRIORITY_MAX = INT_MAX,
};

// The local drawing state a draw-tree node keeps.
struct bone_state_t {
  graphic::matrix_handle_t matrix = graphic::identity_matrix();
  int filter = 0;   // 0: chosen from the combined matrix
  int blend = -1;   // -1: the parent's
  double alpha = 1.0;
};

class bone_t {
 public:
  // The root of a mode's drawing.
  bone_t(graphic::matrix_handle_t matrix, int current_filter, int filter, int current_blend,
         int blend, bool snap, double alpha);
  // A child context: `parent` combined with `local`.
  bone_t(const bone_t& parent, const bone_state_t& local);
  bone_t& operator=(const bone_t&) = delete;

  // Creates the guards that put `filter` and `blend` in effect where they differ from what is.
  void apply_guards();

  graphic::matrix_handle_t matrix;
  int current_filter = 0;
  int filter = 0;
  int current_blend = -1;
  int blend = 1;
  bool snap = false;
  double alpha = 1.0;
  // Destroyed blend first, then filter, then the matrix goes.
  std::optional<graphic::filter_guard_t> filter_guard;
  std::optional<graphic::raw_blend_guard_t> blend_guard;
};

// The filter a context wants for a combined matrix when neither the bone nor the parent decided
// it: 1 (point) for the identity or a pure translation, 2 (linear) for any scale or rotation.
// An element-wise identity is replaced by the identity handle.
int filter_for_matrix(graphic::matrix_handle_t& matrix);

class node_t : public velkor::noncopyable {
 public:
  explicit node_t(int32_t priority = 0, float depth = 0.0f) : priority(priority), depth(depth) {}

  virtual void prepare(const bone_t& parent);
  virtual void draw(const bone_t& parent) = 0;

  // Stores both and makes every draw container sort again when either changed.
  void set_order(int32_t new_priority, float new_depth);

  int32_t priority;
  float depth;

 protected:
  ~node_t() = default;
};

namespace detail {

class container_t : public ptr_container::container_t<node_t, container_t, std::weak_ptr<node_t>>,
                    public velkor::noncopyable {
 public:
  static int& family_counter() { return inserted_count; }
  static bool before(const node_t& a, const node_t& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.depth > b.depth;
  }

  void prepare_all(const bone_t& context);
  void draw_sorted(const bone_t& context);
  // Draws the live nodes whose priority lies in [lo, hi].
  void draw_range(const bone_t& context, int32_t lo, int32_t hi);
};

}  // namespace detail

class container_t : public detail::container_t {};

// A draw node with a local bone; derived classes draw their content under the combined context.
class has_bone_t : public node_t {
 public:
  using node_t::node_t;

  void prepare(const bone_t& parent) final;
  void draw(const bone_t& parent) final;
  virtual void prepare_content(const bone_t& own, const bone_t& parent);
  virtual void draw_content(const bone_t& own, const bone_t& parent) = 0;

  bone_state_t bone;

 protected:
  ~has_bone_t() = default;
};

class has_children_t : public has_bone_t {
 public:
  has_children_t(int32_t priority, float depth) : has_bone_t(priority, depth) {}

  void prepare_content(const bone_t& own, const bone_t& parent) override;
  void draw_content(const bone_t& own, const bone_t& parent) override;

  detail::container_t children;

 protected:
  ~has_children_t() = default;
};

}  // namespace velkor::draw
