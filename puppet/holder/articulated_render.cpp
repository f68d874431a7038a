// The figure holder's draws by pass kind: the body in the main pass (or in pass 5 when drawn
// late), subtractive parts in pass 3, additive parts in pass 5 at the alternative placement.
// The figure is visible only while its holder draws or measures it.
#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "puppet/holder/articulated_holder.h"
#include "puppet/holder/figure_draw.h"
#include "puppet/render/render_param.h"
#include "puppet/render/render_pass.h"

namespace velkor::puppet {

namespace {

// The figure's visible flag for a scope, and what it becomes when the scope ends.
class shown_t {
 public:
  shown_t(articulated::CArticulated& figure, bool visible, bool afterwards) : figure_(figure), afterwards_(afterwards) {
    figure_.SetVisible(visible);
  }
  ~shown_t() { figure_.SetVisible(afterwards_); }
  shown_t(const shown_t&) = delete;
  shown_t& operator=(const shown_t&) = delete;

 private:
  articulated::CArticulated& figure_;
  bool afterwards_;
};

// Puts the figure's world anchor and size back after a draw at another placement.
class placed_elsewhere_t {
 public:
  placed_elsewhere_t(articulated::CArticulated& figure, const D3DXVECTOR3& position, const D3DXVECTOR2& size)
      : figure_(figure), saved_(figure.Placement()) {
    figure_.SetWorldPosition(position.x, position.y, position.z);
    figure_.SetWorldSize(size.x, size.y);
  }
  ~placed_elsewhere_t() {
    figure_.SetWorldPosition(saved_.anchor[0], saved_.anchor[1], saved_.anchor[2]);
    figure_.SetWorldSize(saved_.worldSize[0], saved_.worldSize[1]);
  }
  placed_elsewhere_t(const placed_elsewhere_t&) = delete;
  placed_elsewhere_t& operator=(const placed_elsewhere_t&) = delete;

 private:
  articulated::CArticulated& figure_;
  const articulated::SFigurePlacement saved_;
};

}  // namespace

void articulated_t::measure(const placement_t& placement) {
  const shown_t shown(*figure_, (placement.colour >> 24) != 0, figure_->IsVisible());
  const articulated::SCameraState camera = articulated::SCameraState::Capture();
  bounds_ = figure_->GetBounds(&camera, {});
}

void articulated_t::render(const render_pass_t& pass, std::uint32_t alpha, const render_param_t& params) {
  if (alpha == 0 || !figure_) return;
  articulated::CArticulated& figure = *figure_;
  const shown_t shown(figure, true, false);
  switch (pass.kind) {
    case 1:
      if (!drawn_late_ || pass.late_body != 0) draw_figure_body(figure, alpha, bounds_, params);
      break;
    case 3:
      draw_figure_parts(figure, 0, bounds_, kFigureSubtractiveModes);
      break;
    case 5: {
      if (drawn_late_) {
        graphic::blend_guard_t blend;
        graphic::blend_ex_preset(1)->apply();
        draw_figure_body(figure, alpha, bounds_, params);
      }
      if (!params.has_alt_placement()) {
        draw_figure_parts(figure, 0, bounds_, kFigureAdditiveModes);
        break;
      }
      D3DXVECTOR3 position(figure.Placement().anchor[0], figure.Placement().anchor[1], figure.Placement().anchor[2]);
      D3DXVECTOR2 size(figure.Placement().worldSize[0], figure.Placement().worldSize[1]);
      params.alt_placement(&position, &size);
      const placed_elsewhere_t elsewhere(figure, position, size);
      draw_figure_parts(figure, 0, bounds_, kFigureAdditiveModes);
      break;
    }
    default:
      break;
  }
}

}  // namespace velkor::puppet
