/*
 * Declares a scene node that keeps two end points, readable but not replaceable from outside, and
 * takes its line object and drawing attributes from its base classes.
 */
#pragma once
// A straight antialiased line between two points.
#include "scene/node/draw.h"
#include "widget/aa_line_drawer.h"
#include "widget/widget_base.h"

namespace velkor::widget {

class line_segment_t : public draw::node_t,
                       public aa_line_drawer_t,
                       public writable_color_t<line_segment_t>,
                       public writable_width_t<line_segment_t> {
 public:
  line_segment_t(const D3DXVECTOR2& a, const D3DXVECTOR2& b, D3DCOLOR colour, float width,
                 double alpha);
  ~line_segment_t() override = default;

  void draw(const draw::bone_t& context) override;

  const D3DXVECTOR2& a() const { return a_; }
  const D3DXVECTOR2& b() const { return b_; }

 private:
  // End points before the bone's matrix; draw transforms copies, so these keep their values.
  D3DXVECTOR2 a_;
  D3DXVECTOR2 b_;
};

}  // namespace velkor::widget
