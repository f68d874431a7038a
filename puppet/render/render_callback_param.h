#pragma once
// What the puppet's model pass callback hands to the render callback the battle view may install
// on a puppet: the puppet's handle, whether the call comes before or after the model's subsets,
// and for models the group, sub-layer and pass mask of the pass.
#include <cstdint>

namespace velkor::puppet {

class puppet_t;

struct render_callback_param_t {
  render_callback_param_t(puppet_t* puppet, bool before) : puppet(puppet), before(before) {}
  virtual ~render_callback_param_t() = default;

  puppet_t* puppet;
  bool before;
};

struct model_render_callback_param_t : render_callback_param_t {
  model_render_callback_param_t(puppet_t* puppet, bool before, std::int32_t draw_group, std::int32_t sub_layer,
                                std::uint32_t pass_mask)
      : render_callback_param_t(puppet, before), draw_group(draw_group), sub_layer(sub_layer), pass_mask(pass_mask) {}

  std::int32_t draw_group;
  std::int32_t sub_layer;
  std::uint32_t pass_mask;
};

}  // namespace velkor::puppet
