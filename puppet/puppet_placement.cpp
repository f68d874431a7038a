// Placing a puppet for the frame: the combined look, its scales, its order value from the
// projected depth, the camera pull that keeps tall figures out of the floor's way, and drawing
// through the main holder.
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "puppet/accessory.h"
#include "puppet/camera_pull.h"
#include "puppet/holder/holder.h"
#include "puppet/implement.h"
#include "puppet/look_factors.h"
#include "puppet/render/render_pass.h"
#include "puppet/shadow.h"
#include "scene3d/render_view.h"
#include "vlib/log.h"

namespace velkor::puppet {
namespace {

// Truncates, so callers add 0.5 to round. Zero, negatives and not-a-number give 0, and large
// values are capped before the cast, which is undefined for a float out of range.
std::uint32_t byte_of(float value) {
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<std::uint32_t>(value);
}

// Replaces the colour's own alpha with `alpha`. Brightness can only darken: 1 or more leaves the
// channels alone, 0 or not-a-number gives black, and 0.5 turns a channel of 255 into 128.
D3DCOLOR draw_colour(D3DCOLOR colour, float brightness, std::uint32_t alpha) {
  if (brightness >= 1.0f) return (colour & 0x00ffffff) | (alpha << 24);
  if (!(brightness > 0.0f)) return alpha << 24;
  const auto channel = [brightness](D3DCOLOR value, int shift) {
    return byte_of(static_cast<float>((value >> shift) & 0xff) * brightness + 0.5f) << shift;
  };
  return (alpha << 24) | channel(colour, 16) | channel(colour, 8) | channel(colour, 0);
}

}  // namespace

// Both scales take the same factor, so the figure keeps its proportions. Without a positive lift,
// or when camera_pull answers false, the scales stay as they are.
void implement_t::pulled_placement(D3DXVECTOR3& at, float& horizontal, float& vertical, float lift) const {
  float factor = 1.0f;
  if (lift > 0.0f && camera_pull(at, factor, lift)) {
    horizontal *= factor;
    vertical *= factor;
  }
}

bool implement_t::place_and_draw(const render::view_capture_t& view) {
  if (colour_factors) colour = combine_colours(colour_factors);
  if (brightness_factors) brightness = combine_brightness(brightness_factors);
  if (alpha_factors) opacity = combine_alpha(alpha_factors);

  // A puppet that has just faded out gets past this test once, because `visible` still holds the
  // last frame's answer. That frame places it with alpha 0, so the holder learns of the change;
  // later frames stop here.
  if (!visible && !(opacity > 0.0f)) {
    alpha = 0;
    return false;
  }
  visible = opacity > 0.0f;
  std::uint32_t new_alpha = colour >> 24;
  // Opacity of 1 or more keeps the colour's alpha; 0.5 of 255 rounds to 128.
  if (opacity < 1.0f) new_alpha = byte_of(static_cast<float>(new_alpha) * opacity + 0.5f);
  const std::uint32_t previous = std::exchange(alpha, new_alpha);
  if (new_alpha == 0 && previous == 0) return false;
  const D3DCOLOR drawn = draw_colour(colour, brightness, new_alpha);

  // These members stay free of the camera pull, which changes just the copies in `placement`
  // below.
  horizontal_scale = base_scale * horizontal_factor;
  vertical_scale = base_scale * vertical_factor;
  const float vertical_offset = offset.y * vertical_scale;
  placed = D3DXVECTOR3(position.x + offset.x * horizontal_scale, position.y + vertical_offset,
                       position.z + offset.z * horizontal_scale);

  D3DXVECTOR3 projected;
  D3DXVec3Project(&projected, &placed, &view.viewport, &view.projection, &view.view, &view.world);
  if (projected.z != depth) {
    depth = projected.z;
    ++render::inserted_count;
  }

  // A second scale of 0 means no alternative. Otherwise the values are stored before the pull,
  // because alt_placement applies its own with a different lift.
  if (second_scale == 0.0f) {
    alternative.reset();
  } else {
    alternative = alt_placement_t{vertical_offset, horizontal_scale, vertical_scale, placed};
  }

  placement_t placement;
  placement.position = placed;
  placement.size = {horizontal_scale, vertical_scale};
  // The lift is the displayed height less the vertical offset: a vertical scale of 2, a display
  // scale of 1.5 and an offset of 1 give 2.
  pulled_placement(placement.position, placement.size.x, placement.size.y,
                   std::max(0.0f, vertical_scale * display_scale - vertical_offset));
  placement.rotation = rotation;
  placement.pivot = pivot_height / base_scale;
  placement.ground = ground;
  placement.colour = drawn;
  if (main_holder) main_holder->place(placement);
  // The shadow takes the unpulled position and scale, so it stays put when the camera pull shifts
  // the figure.
  if (shadow) {
    shadow->draw_position = placed;
    shadow->draw_scale = horizontal_scale;
  }
  return true;
}

// The alpha is set before drawing, since draw submits with the colour made from it. At alpha 0 the
// shadow is skipped, but accessories are still called with that value.
void implement_t::render_shadow_and_accessories() {
  if (shadow) {
    shadow->set_alpha(alpha);
    if (alpha > 0) shadow->draw(shadow->draw_position, shadow->draw_scale);
  }
  if (accessories) {
    for (const auto& accessory : *accessories) {
      if (accessory) accessory->render(alpha);
    }
  }
}

void implement_t::pre_render(const render::view_capture_t& view) {
  try {
    if (place_and_draw(view)) render_shadow_and_accessories();
  } catch (const std::exception& error) {
    LogPrintf("puppet:implement_t::pre_render: error. %s", error.what());
  }
}

void implement_t::render(render::context_t& context) {
  if (!main_holder) return;
  try {
    const render_pass_t pass{nullptr, context.pass, static_cast<std::uint8_t>(context.fog ? 1 : 0), 0};
    // Uses the alpha that place_and_draw stored, so pre_render has to run before this in a frame.
    main_holder->render(pass, alpha, *this);
  } catch (const std::exception& error) {
    LogPrintf("puppet:implement_t::render: error. %s", error.what());
  }
}

// Leaves both outputs untouched when there is no alternative, so the caller must not count on them
// being filled.
void implement_t::alt_placement(D3DXVECTOR3* at, D3DXVECTOR2* size) const {
  if (!alternative || at == nullptr || size == nullptr) return;
  *at = alternative->position;
  size->x = alternative->horizontal_scale;
  size->y = alternative->vertical_scale;
  // The second scale adds to the display scale here: with scales of 0.5 and 1.5, a vertical scale
  // of 2 and an offset of 1, the lift is 3.
  pulled_placement(*at, size->x, size->y,
                   std::max(0.0f, (second_scale + display_scale) * alternative->vertical_scale -
                                      alternative->vertical_offset));
}

}  // namespace velkor::puppet
