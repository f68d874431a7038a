#pragma once
// How a sprite holder draws its sprite in the 3D scene's passes: opaque pixels first with depth
// writes and soft edges after them without, faded into the fog where the device's vertex fog
// would fade a model.
#include <cstdint>
#include <optional>

#include "device/graphics/drawing/graphic_state_guards.h"

class ISprite;

namespace velkor::puppet {

struct render_pass_t;

// Fog off and the sprite marked as placed in the 3D scene for the scope.
class fog_guard_t {
 public:
  explicit fog_guard_t(ISprite& sprite);
  ~fog_guard_t();
  fog_guard_t(const fog_guard_t&) = delete;
  fog_guard_t& operator=(const fog_guard_t&) = delete;

 private:
  ISprite& sprite_;
  graphic::render_state_guard_t fog_;
};

// 247 when the render alpha is below 255, else 128.
std::uint32_t two_pass_alpha_reference(std::uint32_t alpha);

// (end - d) / (end - start) for the sprite's distance d from the eye under linear vertex fog,
// unclamped; none unless the holder and the pass ask for it and the fog range is not empty.
std::optional<float> sprite_fog_fade(bool holder_fade, const render_pass_t& pass, const ISprite& sprite);

// One draw of the mode with the sprite's alpha scaled by the fade.
void draw_sprite_faded(ISprite& sprite, int mode, std::optional<float> fade);

// The body (draw modes 0 and 1) with the two-pass alpha technique.
void draw_sprite_body(ISprite& sprite, std::uint32_t alpha, bool holder_fade, const render_pass_t& pass);

}  // namespace velkor::puppet
