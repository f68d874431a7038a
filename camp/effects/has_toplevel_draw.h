#pragma once
// Objects the frame draws after every process, through the top-level draw list. Registering is
// the implementer's business; leaving the list is the base's, so no entry outlives its object.
#include <cstdint>

#include "scene/toplevel/toplevel_draws.h"
#include "vlib/noncopyable.h"

namespace velkor::camp {

class has_toplevel_draw_t : public velkor::noncopyable {
 public:
  virtual void draw() = 0;
  virtual ~has_toplevel_draw_t() { UnregisterToplevelDraw(this); }

 protected:
  void register_toplevel_draw(int32_t priority) {
    RegisterToplevelDraw([](void* object) { static_cast<has_toplevel_draw_t*>(object)->draw(); }, this, priority);
  }
};

}  // namespace velkor::camp
