#pragma once
// What a holder asks its puppet while it draws: whether the figure is drawn inverted, and an
// alternative placement the puppet may give for the draw.
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::puppet {

class check_invert_t {
 public:
  virtual bool is_inverted() const = 0;

 protected:
  ~check_invert_t() = default;
};

class render_param_t : public virtual check_invert_t {
 public:
  virtual bool has_alt_placement() const = 0;
  virtual void alt_placement(D3DXVECTOR3* position, D3DXVECTOR2* size) const = 0;

 protected:
  ~render_param_t() = default;
};

}  // namespace velkor::puppet
