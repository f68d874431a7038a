// The sprite holder's draws by pass kind: the body in the main pass (or in pass 5 when drawn
// late), draw type 3 in pass 3, type 2 in pass 5 at the alternative placement, type 4 in pass 6.
#include <optional>

#include "device/graphics/drawing/graphic_blend.h"
#include "device/graphics/drawing/graphic_scope_guards.h"
#include "device/sprite/sprite.h"
#include "puppet/holder/sprite_draw.h"
#include "puppet/holder/sprite_holder.h"
#include "puppet/render/render_param.h"
#include "puppet/render/render_pass.h"

namespace velkor::puppet {

namespace {

// The sprite carries its own position and scale, so they are overwritten for a single type 2 draw
// and written back afterwards. Without an alternative placement the draw happens where the sprite
// already stands.
void draw_at_alternative(ISprite& sprite, const render_param_t& params, std::optional<float> fade) {
  if (!params.has_alt_placement()) {
    draw_sprite_faded(sprite, 2, fade);
    return;
  }
  const D3DXVECTOR3 position(sprite.x, sprite.y, sprite.z);
  const D3DXVECTOR2 size(sprite.scaleX, sprite.scaleY);
  // Starting from the sprite's own values means that whatever alt_placement leaves unwritten stays
  // as it was.
  D3DXVECTOR3 alt_position = position;
  D3DXVECTOR2 alt_size = size;
  params.alt_placement(&alt_position, &alt_size);
  sprite.x = alt_position.x;
  sprite.y = alt_position.y;
  sprite.z = alt_position.z;
  sprite.scaleX = alt_size.x;
  sprite.scaleY = alt_size.y;
  draw_sprite_faded(sprite, 2, fade);
  sprite.x = position.x;
  sprite.y = position.y;
  sprite.z = position.z;
  sprite.scaleX = size.x;
  sprite.scaleY = size.y;
}

}  // namespace

// Alpha is handed only to the body draw; for types 3, 2 and 4 it merely decides, by being 0, that
// nothing is drawn.
void sprite_t::render(const render_pass_t& pass, std::uint32_t alpha, const render_param_t& params) {
  if (alpha == 0 || !sprite_) return;
  ISprite& sprite = *sprite_;
  // Filled only around an inverted body and reset right after it, so the guard is gone before the
  // pass draws anything further.
  std::optional<graphic::stage_state_guard_t> inverted;
  const auto draw_body = [&] {
    if (params.is_inverted()) inverted.emplace();
    draw_sprite_body(sprite, alpha, fog_fade_, pass);
    inverted.reset();
  };
  switch (pass.kind) {
    case 1:
      if (!drawn_late_) draw_body();
      break;
    case 3: {
      fog_guard_t fog(sprite);
      draw_sprite_faded(sprite, 3, sprite_fog_fade(fog_fade_, pass, sprite));
      break;
    }
    case 5: {
      if (drawn_late_) {
        // This guard ends with the inner block, before the type 2 draw, so its scope covers just
        // the late body.
        graphic::blend_guard_t blend;
        graphic::blend_ex_preset(1)->apply();
        draw_body();
      }
      fog_guard_t fog(sprite);
      draw_at_alternative(sprite, params, sprite_fog_fade(fog_fade_, pass, sprite));
      break;
    }
    case 6: {
      fog_guard_t fog(sprite);
      sprite.Draw3D(4);
      break;
    }
    default:
      break;
  }
}

}  // namespace velkor::puppet
