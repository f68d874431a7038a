/*
 * Draws chosen blend modes of an articulated figure under temporary device states. The body draw
 * adds optional colour inversion and an alpha reference, then goes through the same parts draw as
 * the other passes.
 */
#include "puppet/holder/figure_draw.h"

#include <optional>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "model/articulated/camera_state.h"
#include "model/articulated/stencil_preprocess.h"
#include "puppet/holder/sprite_draw.h"
#include "puppet/render/render_param.h"

namespace velkor::puppet {

void draw_figure_parts(articulated::CArticulated& figure, int alpha_reference,
                       const articulated::SFigureBounds& bounds, articulated::BlendModeFilter modes) {
  // Lives until the function returns, so fog is still off during the draw below.
  const graphic::render_state_guard_t fog_off(D3DRS_FOGENABLE, 0);
  articulated::CExternalTransformRenderPreprocess3D preprocess(articulated::SCameraState::Capture(), alpha_reference);
  preprocess.SetClearRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  figure.Draw(preprocess, modes);
}

void draw_figure_body(articulated::CArticulated& figure, std::uint32_t alpha,
                      const articulated::SFigureBounds& bounds, const render_param_t& params) {
  // The optional lets a conditional guard outlast the `if`; a guard declared inside that branch
  // would restore the states before the draw.
  std::optional<graphic::stage_state_guard_t> inverted;
  if (params.is_inverted()) inverted.emplace();
  draw_figure_parts(figure, static_cast<int>(two_pass_alpha_reference(alpha)), bounds, kFigureBodyModes);
}

}  // namespace velkor::puppet
