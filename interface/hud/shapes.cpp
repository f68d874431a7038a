/*
 * Adapts two kinds of drawable to the shape interface that pop-ups move. One is a picture that is
 * inserted into the core's draw container on construction; the other wraps an actor's figure and
 * converts positions and scales before passing them on. Calls on either do nothing while the
 * wrapped pointer is empty.
 */
#include "interface/hud/shapes.h"

#include "battle_records/bt_config.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "interface/actor/actor_info.h"
#include "interface/shape/load_puppet.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "widget/image_box.h"

namespace velkor::Interface::POP_ANY {
namespace {

constexpr std::int32_t kPopFactorConfig = 82;
constexpr float kPopFactorDefault = 0.5f;

}  // namespace

image_shape_t::image_shape_t(core::core_t& core, std::int32_t image_id)
    : picture(std::make_shared<widget::image_box_t>(image_id, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 1.0)) {
  picture->set_order(image_shape_priority, 1.0f);
  picture->set_round(false);
  core.draws->insert(std::static_pointer_cast<draw::node_t>(picture));
}

void image_shape_t::set_position(float x, float y) {
  if (picture) picture->set_position(D3DXVECTOR2(x, y));
}

void image_shape_t::set_scale(float scale) {
  if (picture) picture->set_scale(D3DXVECTOR2(scale, scale));
}

void image_shape_t::set_opacity(double opacity) {
  if (picture) picture->set_alpha(opacity);
}

void shape_ex::set_position(float x, float y) {
  if (!figure) return;
  const float s = static_cast<float>(graphic::content_scale());
  const platform::win::RECT screen = scene_links::shell().content_rect();
  // The content rectangle's corner is added unscaled because only x and y are in layout units: at
  // scale 1.5 with left at 20, x = 100 lands on 170.
  figure->set_position(s * x + static_cast<float>(screen.left), s * y + static_cast<float>(screen.top));
}

void shape_ex::set_scale(float scale) {
  if (figure) figure->set_scale(scale * factor);
}

void shape_ex::set_opacity(double opacity) {
  if (figure) figure->set_opacity(opacity);
}

std::shared_ptr<shape_ex> make_shape_ex(core::core_t& core, core::has_3d_t* scene, const actorinf_t& record) {
  std::shared_ptr<shape_t> figure;
  // Only a sprite can do without a scene; otherwise the figure stays null and the wrapper ignores
  // its calls.
  if (record.figure_kind == figure_sprite || scene != nullptr)
    figure = make_shape(core, scene, image_shape_priority, record);
  // With both record factors at 1, content scale 2 and the default 0.5, the factor is 1.0.
  const float factor = record.size_factor * record.flat_scale * static_cast<float>(graphic::content_scale()) *
                       ::get_config_float(kPopFactorConfig, kPopFactorDefault);
  return std::make_shared<shape_ex>(std::move(figure), factor);
}

}  // namespace velkor::Interface::POP_ANY
