#pragma once
// Drawing an articulated figure in the 3D scene's passes: the parts of some blend modes through
// one render preprocess whose stencil area is the figure's last screen bounds.
#include <cstdint>

#include "model/articulated/articulated.h"

namespace velkor::puppet {

class render_param_t;

// The blend modes each pass kind draws: the body (mix and multiply parts) in the main pass,
// subtractive parts in pass kind 3, additive parts in pass kind 5.
inline constexpr int kFigureBodyModes[] = {articulated::kPartBlendMix, articulated::kPartBlendMul};
inline constexpr int kFigureSubtractiveModes[] = {articulated::kPartBlendSub};
inline constexpr int kFigureAdditiveModes[] = {articulated::kPartBlendAdd};

// The parts of `modes` with fog off, placed with the camera the device holds for the pass.
void draw_figure_parts(articulated::CArticulated& figure, int alpha_reference,
                       const articulated::SFigureBounds& bounds, articulated::BlendModeFilter modes);

// The body with the two-pass alpha technique, in inverted colours when the puppet asks for them.
void draw_figure_body(articulated::CArticulated& figure, std::uint32_t alpha,
                      const articulated::SFigureBounds& bounds, const render_param_t& params);

}  // namespace velkor::puppet
